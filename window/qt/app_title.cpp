/*
 * Derives the caption from the executable's path: the last path component, cut at its first dot,
 * with its first character kept and the rest lowered.
 */
#include "window/qt/app_title.h"

#include <QCoreApplication>

namespace cc::window {

QString titleFromProgramFile(const QString& path)
{
    // Both separators: a Windows path names its directories with "\".
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    // With no separator, both searches give -1 and mid(0) keeps the whole path.
    QString name = path.mid(slash + 1);
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

QString applicationTitle() { return titleFromProgramFile(QCoreApplication::applicationFilePath()); }

} // namespace cc::window
