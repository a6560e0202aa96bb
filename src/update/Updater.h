#pragma once

#include "update/FtpClient.h"
#include "update/FtpEntry.h"
#include "update/UpdateCheck.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

namespace pos::update {

// What the update run needs: where the release is and how to check it.
struct UpdateRequest
{
    FtpEntry entry;
    FtpOptions options;
    ReleaseNames names;
    QString controlName;   // the control file as the server lists it
    QStringList bareNames; // the server's names, for its spelling of each file
    QByteArray publicKey;  // empty: nothing can be checked, so nothing is installed
    QString workFolder;    // temporary folder beside the program (same file system)
    // The serial of the installed release (0: none stored yet). A release whose
    // serial is not above it is skipped before its cabinet is fetched.
    qint64 installedSerial = 0;
};

// The status codes the update run reports.
enum class UpdateStatus : int
{
    Ok = 0,
    ServerUnreachable = 1,
    FileNotFound = 2,
    FileDamaged = 8,
    InformationWrong = 10,
    AuthenticationMismatch = 11,
    Unknown = 255,
};

struct UpdateOutcome
{
    UpdateStatus status = UpdateStatus::Ok;
    bool aborted = false;
    bool damaged = false; // a file failed its check or the cabinet could not be unpacked
    // The signed control file holds no serial above the installed one (or none
    // at all while one is installed): an older or the same release, not installed.
    bool skipped = false;
    qint64 serial = 0;    // the release's serial as its control file says (0: none)
    QString detail;       // why, for the developer; never holds the password
    QString stagedFolder; // the checked, unpacked files of the release
    QStringList stagedFiles;
};

// The update component: fetches the control file, the signatures and the
// cabinet into the work folder, checks them, and unpacks the cabinet into a
// staging folder, all on a worker thread. A release whose serial is not
// above the installed one ends after the control file, before the cabinet. The owner's thread gets the
// events; nothing is put in place here (see InstallRelease).
class Updater : public QObject
{
    Q_OBJECT
public:
    explicit Updater(UpdateRequest request, QObject* parent = nullptr);
    ~Updater() override;

    void start();
    // Stops the transfer under way; `finished` follows with `aborted`.
    void stop();
    bool isRunning() const { return m_running; }
    const UpdateOutcome& outcome() const { return m_outcome; }

signals:
    // A file is about to be fetched, under the server's spelling.
    void downloadStarting(const QString& name);
    void fileProgress(const QString& name, qint64 received, qint64 total);
    // The damaged flag was set by a failed check or unpacking.
    void damagedDetected();
    void finished();

private:
    UpdateOutcome run();
    bool fetch(FtpClient& ftp, const QString& requested, const QString& localPath, UpdateOutcome* out);
    void post(std::function<void(Updater*)> f);

    UpdateRequest m_request;
    UpdateOutcome m_outcome;
    std::atomic_bool m_stop{false};
    bool m_running = false;
    std::thread m_thread;
};

// Puts the staged files in place: the program file (when the release holds
// it) over the running program by an atomic rename, every other file into
// the "Data" folder beside the program; then removes a file of the program's
// name from "Data". Returns false with *error when a file cannot be moved.
bool InstallRelease(const ReleaseNames& names, const QString& stagedFolder, const QStringList& files,
                    QString* error);

} // namespace pos::update
