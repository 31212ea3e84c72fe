#pragma once
// What the window's behaviour needs of a toolkit: the controls' contents,
// the two message boxes and closing the window. Every text crosses this
// line as Windows-1250 bytes; each toolkit converts to its own characters.

#include "convert/charmap.h"

#include <string>
#include <vector>

namespace cc::window {

class FormView {
public:
    virtual ~FormView() = default;

    // fDataSource: puts a name at its place in the sorted list without
    // changing the box's text and without reporting a change.
    virtual void addDataSource(const std::string& name) = 0;
    virtual std::string dataSourceText() const = 0;
    virtual std::string userName() const = 0;
    virtual std::string password() const = 0;

    // The twenty character boxes, upper-case row first (ffVC ... ffMDZ,
    // ftVC ... ftMDZ).
    virtual convert::Boxes sourceBoxes() const = 0;
    virtual convert::Boxes targetBoxes() const = 0;

    // TableNames: its whole text (split by tableLines), and a replacement
    // of every line.
    virtual std::string tableText() const = 0;
    virtual void setTableLines(const std::vector<std::string>& names) = 0;

    // lStatus and ProgressBar, each redrawn before the call returns: a run
    // holds the thread, so the event loop cannot draw them.
    virtual void setStatus(const std::string& text) = 0;
    virtual void setProgress(int position) = 0; // 0 to 100

    // The plain message box and the error box, modal; each returns when it
    // has been closed.
    virtual void showPlainMessage(const std::string& text) = 0;
    virtual void showErrorBox(const std::string& text) = 0;

    // Closes the window at once, without a question.
    virtual void closeWindow() = 0;
};

} // namespace cc::window
