#include "db/StatementTrace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace pos::db {

QString StatementTrace::pathOf(const QString& fileName) const
{
    // Only the base name is used ("C:\\POS.SQL" gives "POS.SQL"): a trace can
    // never write outside its folder.
    QString base = fileName;
    const qsizetype cut = std::max(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        base = base.mid(cut + 1);
    // A name ending in a separator, such as "LOGS/", leaves nothing after the cut.
    if (base.isEmpty() || base == QLatin1String("..") || base == QLatin1String("."))
        base = QStringLiteral("TRACE.SQL");
    return QDir(m_folder).filePath(base);
}

void StatementTrace::write(const QString& fileName, const QString& sql) const
{
    if (m_folder.isEmpty())
        return;
    const QString path = pathOf(fileName);
    const auto last = m_written.constFind(path);
    if (last != m_written.cend() && *last == sql) {
        const QFileInfo info(path);
        if (info.exists() && !info.isSymLink())
            return;
    }
    QDir().mkpath(m_folder);
    // The text goes into a new file of its own in the folder, which is then
    // renamed over the trace. Opening the trace itself would follow a symbolic
    // link planted at its name (the folder may be shared) and overwrite
    // whatever file it points to; a rename replaces the link and leaves its
    // target as it was. A reader never sees half a statement either.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return;
    file.write(sql.toUtf8());
    file.write("\n");
    // Readable by support as before; the file holds no values.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    if (!file.flush())
        return;
    file.close();
    std::error_code failed;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(file.fileName()).toStdString()),
                            std::filesystem::path(QFile::encodeName(path).toStdString()), failed);
    if (failed)
        return; // the temporary file goes with `file`
    file.setAutoRemove(false);
    m_written.insert(path, sql);
}

} // namespace pos::db
