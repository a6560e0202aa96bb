/*
 * Fetches a release over FTP on a worker thread, checks it step by step and leaves the unpacked
 * files in a staging folder; a separate function later moves them into place. The worker never
 * touches the outcome the owner reads: run() builds its own, and post() hands it and each event to
 * the owner's thread through Qt's event queue, so that thread needs a running event loop. The
 * atomic stop flag is what the owner uses to reach the worker.
 */
#include "update/Updater.h"

#include "update/CabinetReader.h"
#include "update/ReleaseFormat.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <filesystem>

namespace pos::update {

namespace {

// Aborted falls to Unknown here; fetch() sorts out a stopped transfer first and reports it as Ok
// with `aborted` set.
UpdateStatus statusOf(FtpResult::Error e)
{
    switch (e) {
    case FtpResult::Error::None:
        return UpdateStatus::Ok;
    case FtpResult::Error::Unreachable:
    case FtpResult::Error::TlsUnavailable:
    case FtpResult::Error::TlsFailed:
        return UpdateStatus::ServerUnreachable;
    case FtpResult::Error::LoginDenied:
        return UpdateStatus::AuthenticationMismatch;
    case FtpResult::Error::NoFolder:
    case FtpResult::Error::NotFound:
        return UpdateStatus::FileNotFound;
    case FtpResult::Error::Aborted:
    case FtpResult::Error::Failed:
        break;
    }
    return UpdateStatus::Unknown;
}

// A file that cannot be opened reads as empty, so callers cannot tell it from an empty file.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool sameFile(const QString& path, const ReleaseFile& expected)
{
    qint64 size = -1;
    const QByteArray hash = Sha256OfFile(path, &size);
    return size == expected.size && hash == expected.sha256;
}

} // namespace

Updater::Updater(UpdateRequest request, QObject* parent) : QObject(parent), m_request(std::move(request)) {}

// The worker uses m_request and m_stop, so it must have ended before the members go. The join
// blocks the owner's thread until run() returns.
Updater::~Updater()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void Updater::start()
{
    if (m_running)
        return;
    m_running = true;
    m_stop = false;
    m_thread = std::thread([this] {
        UpdateOutcome result = run();
        // Runs on the owner's thread, so m_outcome and m_running need no lock. Posting was the
        // worker's last act, hence the join is short; it comes before finished() so that a slot
        // may call start() again.
        post([result](Updater* self) {
            self->m_outcome = result;
            self->m_running = false;
            if (self->m_thread.joinable())
                self->m_thread.join();
            emit self->finished();
        });
    });
}

void Updater::stop()
{
    m_stop = true;
}

// Queued even when called from the owner's thread. With `this` as context, Qt drops calls still
// pending when the object is destroyed.
void Updater::post(std::function<void(Updater*)> f)
{
    QMetaObject::invokeMethod(
        this, [this, f = std::move(f)] { f(this); }, Qt::QueuedConnection);
}

bool Updater::fetch(FtpClient& ftp, const QString& requested, const QString& localPath, UpdateOutcome* out)
{
    const QString name = ListedSpelling(m_request.bareNames, requested);
    post([name](Updater* self) { emit self->downloadStarting(name); });
    QFile file(localPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        out->status = UpdateStatus::Unknown;
        out->detail = QStringLiteral("cannot write %1").arg(localPath);
        return false;
    }
    QElapsedTimer since;
    since.start();
    qint64 lastSent = -1;
    // Returning false asks the client to end the transfer. With 50 ms as the limit, a call 10 ms
    // after the last event is passed over unless received equals a known total.
    const FtpClient::Progress progress = [&](qint64 received, qint64 total) {
        if (m_stop)
            return false;
        // Progress reaches the window at most every 50 ms, and always at the end.
        if (received != lastSent && (since.elapsed() >= 50 || (total > 0 && received == total))) {
            since.restart();
            lastSent = received;
            post([name, received, total](Updater* self) { emit self->fileProgress(name, received, total); });
        }
        return true;
    };
    const FtpResult r = ftp.retrieve(name, &file, progress);
    // Closing flushes the buffered bytes, so the size taken below and the later checks see the
    // whole file.
    file.close();
    if (!r.ok()) {
        QFile::remove(localPath);
        // A failure after stop() counts as aborted whatever error the client gave, so the user's
        // cancel is not shown as a server fault.
        out->aborted = r.error == FtpResult::Error::Aborted || m_stop;
        out->status = out->aborted ? UpdateStatus::Ok : statusOf(r.error);
        out->detail = QStringLiteral("%1: %2").arg(name, r.text);
        return false;
    }
    // Covers transfers whose last event was held back or whose total was unknown. An empty file
    // still has lastSent at -1, so it reports 0 of 0.
    const qint64 size = QFileInfo(localPath).size();
    if (lastSent != size)
        post([name, size](Updater* self) { emit self->fileProgress(name, size, size); });
    return true;
}

UpdateOutcome Updater::run()
{
    UpdateOutcome out;
    const UpdateRequest& req = m_request;
    const QDir work(req.workFolder);
    // Records the failure in `damaged` and `detail` but leaves `status` alone; callers that arrive
    // with an FTP status reset it first. An empty deletePath deletes nothing.
    auto damaged = [&](const QString& why, const QString& deletePath) {
        if (!deletePath.isEmpty())
            QFile::remove(deletePath);
        out.damaged = true;
        out.detail = why;
        post([](Updater* self) { emit self->damagedDetected(); });
        return out;
    };

    FtpClient ftp(req.options);
    FtpResult r = ftp.connect(req.entry);
    if (r.ok())
        r = ftp.changeDirectory();
    if (!r.ok()) {
        out.aborted = m_stop;
        out.status = m_stop ? UpdateStatus::Ok : statusOf(r.error);
        out.detail = r.text;
        return out;
    }

    // The control file first, then the signatures that vouch for it.
    const QString controlPath = work.filePath(QStringLiteral("release.upi"));
    const QString signaturePath = work.filePath(QStringLiteral("release.sig"));
    const QString cabinetPath = work.filePath(QStringLiteral("release.cab"));
    const QString controlName = req.controlName.isEmpty() ? req.names.controlName : req.controlName;
    if (!fetch(ftp, controlName, controlPath, &out))
        return out;
    if (!fetch(ftp, req.names.signatureName, signaturePath, &out)) {
        if (out.aborted)
            return out;
        // Without its signatures the release cannot be trusted.
        out.status = UpdateStatus::Ok;
        return damaged(QStringLiteral("no signature file: ") + out.detail, controlPath);
    }
    ReleaseSignatures signatures;
    if (req.publicKey.isEmpty())
        return damaged(QStringLiteral("no public key configured"), controlPath);
    if (!ParseSignatures(readAll(signaturePath), &signatures))
        return damaged(QStringLiteral("signature file unreadable"), controlPath);
    const QByteArray controlBytes = readAll(controlPath);
    // The signature covers the raw bytes, so it is checked before parsing; no field of the control
    // file is used until it matches.
    if (!Verify(controlBytes, signatures.control, req.publicKey))
        return damaged(QStringLiteral("control file signature does not match"), controlPath);

    ReleaseControl control;
    QString error;
    if (!ParseControl(controlBytes, &control, &error) ||
        UpperAscii(control.program) != UpperAscii(req.names.programName) ||
        UpperAscii(control.cabinet.name) != req.names.cabinetName) {
        out.status = UpdateStatus::InformationWrong;
        out.detail = error.isEmpty() ? QStringLiteral("control file names another program") : error;
        return out;
    }
    // Serials only go up: a signed release served again later (an older one,
    // or one from before releases carried serials) is not installed.
    out.serial = control.serial;
    // With 7 installed, serials 5, 7 and 0 are skipped and 8 goes on. With 0 installed there is
    // nothing to compare, so any serial passes.
    if (req.installedSerial > 0 && control.serial <= req.installedSerial) {
        out.skipped = true;
        out.detail = QStringLiteral("release serial %1 is not above the installed %2")
                         .arg(control.serial)
                         .arg(req.installedSerial);
        return out;
    }

    if (!fetch(ftp, control.cabinet.name, cabinetPath, &out))
        return out;
    ftp.disconnect();
    // Two separate checks: the signature shows the cabinet was signed with the release key, and
    // size and hash tie it to this control file. A signed cabinet of another release fails the
    // second.
    if (!Verify(readAll(cabinetPath), signatures.cabinet, req.publicKey) ||
        !sameFile(cabinetPath, control.cabinet))
        return damaged(QStringLiteral("cabinet signature does not match"), cabinetPath);

    // Unpack into a staging folder; the files go into place only when the
    // restart is allowed.
    const QString staged = work.filePath(QStringLiteral("staged"));
    if (!QDir().mkpath(staged))
        return damaged(QStringLiteral("cannot create ") + staged, cabinetPath);
    QStringList names;
    if (!UnpackCabinet(cabinetPath, staged, &names, &error))
        return damaged(error, cabinetPath);
    QFile::remove(cabinetPath);
    // The control file lists exactly what the cabinet holds.
    bool matches = names.size() == control.files.size();
    for (const ReleaseFile& f : control.files)
        matches = matches && names.contains(f.name) && sameFile(QDir(staged).filePath(f.name), f);
    if (!matches)
        return damaged(QStringLiteral("cabinet does not hold the files the control file lists"), QString());
    out.stagedFolder = staged;
    out.stagedFiles = names;
    return out;
}

// The program file goes last, so a data file that cannot be moved leaves the old program in place.
// Files moved before a failure stay where they are.
bool InstallRelease(const ReleaseNames& names, const QString& stagedFolder, const QStringList& files,
                    QString* error)
{
    namespace fs = std::filesystem;
    const QDir staged(stagedFolder);
    if (!QDir().mkpath(names.dataFolder)) {
        *error = QStringLiteral("cannot create ") + names.dataFolder;
        return false;
    }
    const QDir data(names.dataFolder);
    // rename() replaces an existing target but does not copy between file systems, so staging must
    // share one with the program. The error_code form reports failure without throwing.
    auto move = [&](const QString& from, const QString& to) {
        std::error_code ec;
        fs::rename(fs::path(QFile::encodeName(from).toStdString()),
                   fs::path(QFile::encodeName(to).toStdString()), ec);
        if (ec)
            *error =
                QStringLiteral("%1 -> %2: %3").arg(from, to, QString::fromLocal8Bit(ec.message().c_str()));
        return !ec;
    };
    QString program;
    for (const QString& name : files) {
        if (name == names.programName) {
            program = name;
            continue;
        }
        if (!move(staged.filePath(name), data.filePath(name)))
            return false;
    }
    if (!program.isEmpty()) {
        const QString from = staged.filePath(program);
        // Set before the move, so the file is already executable when it appears under the
        // program's path.
        QFile::setPermissions(from, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                        QFileDevice::ReadOther | QFileDevice::ExeOther);
        if (!move(from, names.programPath))
            return false;
    }
    // Also runs when the release held no program file; the result is ignored, as there may be
    // nothing to remove.
    QFile::remove(data.filePath(names.programName));
    return true;
}

} // namespace pos::update
