/*
 * Streams a cabinet through libarchive and writes its entries one at a time into a folder. Each
 * header is vetted with IsPlainFileName and checked against the names already seen before its
 * output file is created, so a refused entry leaves no file of its own, though earlier ones
 * remain. The first failure ends the run.
 */
#include "update/CabinetReader.h"

#include <QDir>
#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace pos::update {

namespace {
struct ArchiveCloser
{
    void operator()(archive* a) const { archive_read_free(a); }
};
} // namespace

bool IsPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // The colon is refused too, because on Windows "C:a.dll" names a drive and "a.dll:x" a stream
    // of another file.
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c == QLatin1Char(':'))
            return false;
    return true;
}

bool UnpackCabinet(const QString& cabinetPath, const QString& folder, QStringList* names, QString* error)
{
    std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
    archive_read_support_format_cab(a.get());
    // The reason is copied into *error while the archive is still open, since libarchive owns the
    // error text.
    auto fail = [&](const QString& why) {
        *error = why;
        return false;
    };
    const QByteArray path = QFile::encodeName(cabinetPath);
    if (archive_read_open_filename(a.get(), path.constData(), 64 * 1024) != ARCHIVE_OK)
        return fail(QString::fromUtf8(archive_error_string(a.get())));
    const QDir dir(folder);
    QStringList seen;
    archive_entry* entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        // Warnings count as failures too, as anything but ARCHIVE_OK ends the unpacking.
        if (r != ARCHIVE_OK)
            return fail(QString::fromUtf8(archive_error_string(a.get())));
        const char* utf8 = archive_entry_pathname_utf8(entry);
        const QString name =
            utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(entry));
        if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) ||
            archive_entry_symlink(entry) || !IsPlainFileName(name))
            return fail(QStringLiteral("압축파일에 허용되지 않는 항목이 있습니다: %1").arg(name));
        // Case is ignored because "A.dll" and "a.dll" are one file on Windows.
        if (seen.contains(name, Qt::CaseInsensitive))
            return fail(QStringLiteral("압축파일에 같은 이름이 두 번 있습니다: %1").arg(name));
        seen << name;
        QFile out(dir.filePath(name));
        // NewOnly makes the open fail if the file exists, so leftovers of an earlier run must be
        // cleared first.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return fail(QStringLiteral("파일을 만들 수 없습니다: %1").arg(name));
        char buffer[64 * 1024];
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buffer, sizeof buffer);
            if (n < 0)
                return fail(QString::fromUtf8(archive_error_string(a.get())));
            if (n == 0)
                break;
            if (out.write(buffer, n) != n)
                return fail(QStringLiteral("파일을 쓸 수 없습니다: %1").arg(name));
        }
        // QFile buffers writes, so a full disk may show only here; the destructor's close would
        // report nothing.
        if (!out.flush())
            return fail(QStringLiteral("파일을 쓸 수 없습니다: %1").arg(name));
    }
    if (seen.isEmpty())
        return fail(QStringLiteral("압축파일이 비어 있습니다"));
    *names = seen;
    return true;
}

} // namespace pos::update
