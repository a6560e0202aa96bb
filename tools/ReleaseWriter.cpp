#include "ReleaseWriter.h"

#include "update/CabinetReader.h"
#include "update/ReleaseFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

#include <libgcab.h>

namespace pos::update {

namespace {

// Frees the error and resets the caller's pointer to null, because GLib expects a null error
// variable at the start of a call. A null error gives a fixed text.
QString takeError(GError*& e)
{
    const QString text = e ? QString::fromUtf8(e->message) : QStringLiteral("unknown error");
    if (e)
        g_error_free(e);
    e = nullptr;
    return text;
}

// QSaveFile writes to a temporary file and puts it in place on commit. After a failed or short
// write there is no commit, so a previous file at the path stays as it was.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

// Creates a new file with the given mode; an existing file is an error.
bool writeNewFile(const QString& path, const QByteArray& data, int mode, QString* error)
{
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes the check for an existing file and the creation a single operation. The mode
    // applies from the moment the file exists, less the bits the process umask removes.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, mode);
    if (fd < 0) {
        *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    const bool ok = ::write(fd, data.constData(), static_cast<size_t>(data.size())) == data.size();
    ::close(fd);
    if (!ok)
        *error = QStringLiteral("%1: 쓸 수 없습니다").arg(path);
    return ok;
}

// Drops the last suffix only: "pos" and "pos.exe" both give "pos", and "pos.2.exe" gives "pos.2".
QString releaseBase(const QString& program)
{
    const QFileInfo fi(program);
    return fi.suffix().isEmpty() ? fi.fileName() : fi.completeBaseName();
}

} // namespace

// Reads each source file whole into memory and writes the cabinet at the end. After an error the
// remaining steps are skipped through `ok`, but the releases at the bottom still run.
bool WriteCabinet(const QString& path, const QList<CabinetEntry>& entries, QString* error)
{
    GError* e = nullptr;
    GCabCabinet* cabinet = gcab_cabinet_new();
    GCabFolder* folder = gcab_folder_new(GCAB_COMPRESSION_MSZIP);
    bool ok = true;
    for (const CabinetEntry& entry : entries) {
        QByteArray data = entry.data;
        // Bytes given in the entry win over its path. An entry with neither becomes an empty file
        // in the cabinet.
        if (data.isEmpty() && !entry.sourcePath.isEmpty()) {
            QFile f(entry.sourcePath);
            if (!f.open(QIODevice::ReadOnly)) {
                *error = QStringLiteral("%1: %2").arg(entry.sourcePath, f.errorString());
                ok = false;
                break;
            }
            data = f.readAll();
        }
        // g_bytes_new copies the data, so the array may go out of scope at the end of the loop
        // pass.
        GBytes* bytes = g_bytes_new(data.constData(), static_cast<gsize>(data.size()));
        const QByteArray name = entry.name.toUtf8();
        GCabFile* file = gcab_file_new_with_bytes(name.constData(), bytes);
        // The file object holds its own reference to the bytes, and the folder holds one to the
        // file, so the local references are dropped at once.
        g_bytes_unref(bytes);
        ok = gcab_folder_add_file(folder, file, FALSE, nullptr, &e);
        g_object_unref(file);
        if (!ok) {
            *error = takeError(e);
            break;
        }
    }
    if (ok && !gcab_cabinet_add_folder(cabinet, folder, &e)) {
        *error = takeError(e);
        ok = false;
    }
    if (ok) {
        const QByteArray native = QFile::encodeName(path);
        GFile* out = g_file_new_for_path(native.constData());
        GFileOutputStream* stream = g_file_replace(out, nullptr, FALSE, G_FILE_CREATE_NONE, nullptr, &e);
        if (!stream) {
            *error = takeError(e);
            ok = false;
        } else {
            // The close belongs to the result, since buffered data can still fail to reach the
            // disk there. If the write fails the close is skipped, so `e` is set only once.
            ok = gcab_cabinet_write_simple(cabinet, G_OUTPUT_STREAM(stream), nullptr, nullptr, nullptr, &e) &&
                 g_output_stream_close(G_OUTPUT_STREAM(stream), nullptr, &e);
            if (!ok)
                *error = takeError(e);
            g_object_unref(stream);
        }
        g_object_unref(out);
    }
    g_object_unref(folder);
    g_object_unref(cabinet);
    return ok;
}

// A prefix of "release" gives release.key and release.pub.
bool WriteKeyFiles(const QString& prefix, QString* error)
{
    const KeyPair keys = GenerateKeyPair();
    const QString secretPath = prefix + QStringLiteral(".key");
    const QString publicPath = prefix + QStringLiteral(".pub");
    // Checked before the secret key is written, so a refusal because of the public file leaves no
    // new secret file behind.
    if (QFileInfo::exists(publicPath)) {
        *error = QStringLiteral("%1: 이미 있습니다").arg(publicPath);
        return false;
    }
    if (!writeNewFile(secretPath, FormatKey(keys.secretKey), 0600, error))
        return false;
    if (!writeNewFile(publicPath, FormatKey(keys.publicKey), 0644, error)) {
        // The secret file was created by this call, so removing it cannot lose an older key, and
        // no half of a pair remains.
        QFile::remove(secretPath);
        return false;
    }
    return true;
}

bool PublishRelease(const ReleaseRequest& request, QStringList* written, QString* error)
{
    if (!IsPlainFileName(request.program)) {
        *error = QStringLiteral("프로그램 이름이 올바르지 않습니다: %1").arg(request.program);
        return false;
    }
    if (request.files.isEmpty()) {
        *error = QStringLiteral("배포할 파일이 없습니다");
        return false;
    }
    if (request.serial <= 0) {
        *error = QStringLiteral("배포본 일련번호는 양의 정수여야 합니다: %1").arg(request.serial);
        return false;
    }
    const QString base = releaseBase(request.program);
    const QString cabinetName = base + QStringLiteral(".CAB");
    const QString controlName = base + QStringLiteral(".UPI");
    const QString signatureName = base + QStringLiteral(".SIG");

    ReleaseControl control;
    control.program = request.program;
    control.serial = request.serial;
    QList<CabinetEntry> entries;
    QStringList seen;
    for (const QString& path : request.files) {
        const QFileInfo fi(path);
        if (!fi.isFile()) {
            *error = QStringLiteral("파일이 없습니다: %1").arg(path);
            return false;
        }
        if (seen.contains(fi.fileName(), Qt::CaseInsensitive)) {
            *error = QStringLiteral("같은 이름의 파일이 두 번 있습니다: %1").arg(fi.fileName());
            return false;
        }
        seen << fi.fileName();
        ReleaseFile f;
        f.name = fi.fileName();
        f.sha256 = Sha256OfFile(path, &f.size);
        if (f.sha256.isEmpty()) {
            *error = QStringLiteral("파일을 읽을 수 없습니다: %1").arg(path);
            return false;
        }
        control.files.append(f);
        entries.append({f.name, fi.absoluteFilePath(), QByteArray()});
    }

    QDir out(request.outFolder);
    if (!out.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("폴더를 만들 수 없습니다: %1").arg(request.outFolder);
        return false;
    }
    // Everything in the folder is uploaded, so it holds this release only.
    const QStringList ours{cabinetName, controlName, signatureName};
    for (const QString& name : out.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (!ours.contains(name)) {
            *error = QStringLiteral("출력 폴더에 다른 파일이 있습니다: %1").arg(out.filePath(name));
            return false;
        }

    const QString cabinetPath = out.filePath(cabinetName);
    const QString partial = cabinetPath + QStringLiteral(".partial");
    if (!WriteCabinet(partial, entries, error)) {
        QFile::remove(partial);
        return false;
    }
    QFile cabinetFile(partial);
    if (!cabinetFile.open(QIODevice::ReadOnly)) {
        *error = cabinetFile.errorString();
        QFile::remove(partial);
        return false;
    }
    const QByteArray cabinet = cabinetFile.readAll();
    cabinetFile.close();
    control.cabinet.name = cabinetName;
    control.cabinet.size = cabinet.size();
    control.cabinet.sha256 = Sha256(cabinet);
    const QByteArray controlText = FormatControl(control);
    ReleaseSignatures signatures;
    signatures.control = Sign(controlText, request.secretKey);
    signatures.cabinet = Sign(cabinet, request.secretKey);
    if (signatures.control.isEmpty() || signatures.cabinet.isEmpty()) {
        *error = QStringLiteral("서명할 수 없습니다: 비밀 키가 올바르지 않습니다");
        QFile::remove(partial);
        return false;
    }
    QFile::remove(cabinetPath);
    if (!QFile::rename(partial, cabinetPath)) {
        *error = QStringLiteral("%1 을(를) 쓸 수 없습니다").arg(cabinetPath);
        QFile::remove(partial);
        return false;
    }
    if (!writeFileAtomically(out.filePath(controlName), controlText, error) ||
        !writeFileAtomically(out.filePath(signatureName), FormatSignatures(signatures), error))
        return false;
    *written = {cabinetPath, out.filePath(controlName), out.filePath(signatureName)};
    return true;
}

} // namespace pos::update
