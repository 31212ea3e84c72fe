#include "cli/console_buffer.h"

#include <cstring>
#include <string>

namespace cc::cli {

std::size_t wholeCharactersLength(std::string_view utf8)
{
    // A lead byte among the last three bytes whose sequence is longer than
    // what follows it starts a cut character; anything else (ASCII, a whole
    // sequence, a malformed byte) goes out as it is.
    const std::size_t size = utf8.size();
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto b = static_cast<unsigned char>(utf8[size - back]);
        if ((b & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        const std::size_t length = b >= 0xF8 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

#ifdef _WIN32

HANDLE consoleOf(DWORD standardHandle)
{
    HANDLE handle = GetStdHandle(standardHandle);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
        return nullptr;
    return handle;
}

ConsoleBuffer::ConsoleBuffer(HANDLE console)
    : console_(console)
{
    setp(buffer_, buffer_ + sizeof buffer_);
}

ConsoleBuffer::~ConsoleBuffer() { sync(); }

ConsoleBuffer::int_type ConsoleBuffer::overflow(int_type c)
{
    sync();
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    if (pptr() == epptr())
        return traits_type::eof(); // only bytes of one cut character are left: cannot happen
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int ConsoleBuffer::sync()
{
    const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    const std::size_t whole = wholeCharactersLength(pending);
    if (whole > 0) {
        // Malformed bytes become U+FFFD, as a console would show them anyway.
        const int units = MultiByteToWideChar(CP_UTF8, 0, pending.data(), static_cast<int>(whole), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(units), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, pending.data(), static_cast<int>(whole), wide.data(), units);
        for (std::size_t done = 0; done < wide.size();) {
            DWORD written = 0;
            if (!WriteConsoleW(console_, wide.data() + done, static_cast<DWORD>(wide.size() - done), &written, nullptr)
                || written == 0)
                break; // the console is gone: what is left cannot be shown anywhere
            done += written;
        }
    }
    // The cut character's bytes move to the front, to wait for the rest.
    const std::size_t rest = pending.size() - whole;
    std::memmove(buffer_, pending.data() + whole, rest);
    setp(buffer_, buffer_ + sizeof buffer_);
    pbump(static_cast<int>(rest));
    return 0;
}

#endif

} // namespace cc::cli
