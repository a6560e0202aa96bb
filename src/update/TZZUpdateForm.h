#pragma once

#include "db/DbConfig.h"
#include "db/Messages.h"
#include "db/Session.h"
#include "db/Settings.h"
#include "update/FtpClient.h"
#include "update/FtpEntry.h"
#include "update/UpdateCheck.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace pos::update {

class Updater;

// Starts the program again as a new process: program, arguments, working folder.
using Restarter = std::function<bool(const QString&, const QStringList&, const QString&)>;

// Everything the update form takes from the program and its settings.
struct UpdateSetup
{
    db::DbConfig database;    // the form's own session
    QString programPath;      // the running program's file
    QStringList arguments;    // its arguments, for the restart
    QString workingDirectory; // the folder it was started in
    QByteArray publicKey;     // the release key; empty means nothing is ever installed
    bool passive = false;     // FTP passive mode instead of active
    FtpTls tls = FtpTls::Required;
    QString caFile; // the FTP server's certificate authority; empty: the system's
    Restarter restart;
};

// The update check at start-up: looks for a newer release on the FTP server
// named in the 'FT' rows and, when there is one, fetches, checks and installs
// it and starts the program again.
class TZZUpdateForm : public QWidget
{
    Q_OBJECT
public:
    enum class Outcome
    {
        Restarted, // the release is in place and the new program runs
        Refused,   // the release was damaged or failed its check
        Skipped,   // the release's serial is not above the installed one: its listing line is stored
        Cancelled,
        Failed,
    };

    // Connects the form's own session and prepares the local update file.
    TZZUpdateForm(const UpdateSetup& setup, db::Messages& messages, QWidget* parent = nullptr);
    ~TZZUpdateForm() override;

    // True only when a new release must be installed.
    bool check();
    // Shows the window and runs the update until it ends.
    Outcome start();

    bool damaged() const { return m_damaged; }
    bool cancelled() const { return m_cancelled; }
    const QString& newUpdateCode() const { return m_newCode; }
    const ReleaseNames& names() const { return m_names; }
    // The entry the check connected with (the first or the second).
    const FtpEntry& connection() const { return m_connection; }

signals:
    void stepChanged(int step);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum Step
    {
        Connecting = 0,
        Receiving = 1,
        Restarting = 2,
    };
    void buildWindow();
    void setStep(int step);
    void cancel();
    void onProgress(const QString& name, qint64 received, qint64 total);
    Outcome finish();
    void showStatus(int code);
    FtpOptions ftpOptions() const;

    UpdateSetup m_setup;
    db::Messages& m_messages;
    db::Session m_session;
    ReleaseNames m_names;
    FtpEntry m_connection;
    QStringList m_bareNames;
    QString m_controlName;
    QString m_newCode;
    bool m_damaged = false;
    bool m_cancelled = false;
    bool m_running = false;
    std::unique_ptr<Updater> m_updater;

    QWidget* m_body = nullptr;
    QLabel* m_stepLabels[3] = {};
    QLabel* m_markers[3] = {};
    QLabel* m_fileName = nullptr;
    QLabel* m_fileSize = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The start-up sequence: reads the update settings, creates the form, runs
// the check and, when due, the update. Errors are swallowed. Returns true
// when the program was started again and this run must end.
bool RunStartupUpdate(const db::Settings& settings, db::Messages& messages, const QStringList& arguments);

// The update settings of pos.ini: [update] public_key (Base64) or
// public_key_file, ftp_passive, ftp_tls ("try"; anything else is "required")
// and ca_file.
UpdateSetup SetupFromSettings(const db::Settings& settings);

} // namespace pos::update
