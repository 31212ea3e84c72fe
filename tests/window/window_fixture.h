#pragma once
// A window made and shown as the program does it, with every message box it
// shows caught, and its controls found by their names.

#include "tests/support/test_bench.h"
#include "tests/support/sql_session.h"
#include "tests/window/message_box_catcher.h"
#include "window/qt/fcodeconvert.h"

#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace cc::test {

// Types any text, a key event per character as a keyboard layout or input
// method would send it (QTest's own typing knows only ASCII).
inline void typeText(QWidget* target, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = text.at(i).isHighSurrogate() ? 2 : 1;
        const QString character = text.mid(i, n);
        i += n - 1;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}

class WindowTest : public testing::Test {
protected:
    MessageBoxCatcher catcher;
    std::unique_ptr<window::TForm1> form;

    // Creates the window (discovery runs) and shows it until it is active.
    void open()
    {
        form = std::make_unique<window::TForm1>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    template <class T = QWidget> T* control(const char* name) const
    {
        T* found = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << "no " << T::staticMetaObject.className() << " named " << name;
        return found;
    }
};

// A window over a real database, with a second connection that sets up the
// tables and reads back what a run wrote.
class WindowDbTest : public WindowTest {
protected:
    const TestBench& bench = TestBench::get();
    SqlSession sql{bench.dsn};

    // A new table of (id, t) rows holding the texts.
    void table(const std::string& name, const std::vector<std::string>& texts)
    {
        dropTable(sql, name);
        sql.exec("CREATE TABLE " + name + " (id int primary key, t varchar(60))");
        for (std::size_t i = 0; i < texts.size(); ++i)
            sql.insert("INSERT INTO " + name + " VALUES (" + std::to_string(i + 1) + ", ?)", {texts[i]});
    }
    std::vector<std::string> texts(const std::string& name)
    {
        std::vector<std::string> result;
        for (const Row& row : sql.query("SELECT t FROM " + name + " ORDER BY id"))
            result.push_back(row.at(0).value_or("(NULL)"));
        return result;
    }
};

} // namespace cc::test
