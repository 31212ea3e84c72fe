// The program of a folder's layer check (cmake/layers.cmake): the folder's
// library linked whole, beside only the libraries it names.
int main() { return 0; }
