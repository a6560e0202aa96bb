#pragma once

#include <QHash>
#include <QString>

namespace pos::db {

// Some commands keep the text of their last statement in a named file
// ("POS.SQL", "SQL.SQL", ...) so that support can see what ran. The file
// holds the SQL with its placeholders, never the values. Each write puts a
// new file in place of the old one (written beside it, then renamed over it),
// so a symbolic link planted at a trace's name is replaced, never followed.
// An empty folder turns tracing off; a folder that cannot be written is
// skipped silently, because tracing must never stop a command.
class StatementTrace
{
public:
    explicit StatementTrace(QString folder = QString()) : m_folder(std::move(folder)) {}

    void setFolder(const QString& folder) { m_folder = folder; }
    const QString& folder() const { return m_folder; }
    void write(const QString& fileName, const QString& sql) const;
    QString pathOf(const QString& fileName) const;

private:
    QString m_folder;
    // What each file was last given: a statement run again in a loop (every
    // scan) finds its text in place and is not written again.
    mutable QHash<QString, QString> m_written;
};

} // namespace pos::db
