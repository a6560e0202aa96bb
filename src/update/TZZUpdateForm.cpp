/*
 * Checks for a newer release at start-up and, if there is one, downloads, installs and restarts
 * into it behind a small window. check() reads the server entries from the database, lists the
 * server's directory on a worker thread and has the listing judged; start() then passes what
 * check() stored to an Updater, and finish() turns the result into an Outcome. start() therefore
 * needs a check() that returned true. Both wait in nested event loops, so the window stays
 * responsive and the cancel button and closeEvent() can run in the middle of start().
 */
#include "update/TZZUpdateForm.h"

#include "db/Fixed4.h"
#include "db/Statement.h"
#include "update/ReleaseFormat.h"
#include "update/Updater.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <thread>

using namespace pos::db;

namespace pos::update {

namespace {

// Both arrays are indexed by the step number given to setStep(), so their order must match the
// step values.
const char* const kStepTexts[3] = {"서버에 접속하는 중", "파일을 수신 받는 중", "프로그램 재시작"};
const char* const kStepNames[3] = {"stepConnect", "stepReceive", "stepRestart"};

// Runs `work` on a worker thread while the window keeps painting.
template <class Work> void runAside(Work&& work)
{
    QEventLoop loop;
    // `work` must not throw: an exception leaving the thread ends the process, and the catch in
    // RunStartupUpdate cannot reach it.
    std::thread t([&] {
        work();
        // Queued, so a worker that finishes before exec() begins still ends the loop: the event
        // waits until the loop runs. A direct quit() at that moment would be lost and the loop
        // would never end.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // The thread uses `loop` and the caller's locals by reference, so it must be over before this
    // function returns. After the join the caller can read the results without a lock.
    t.join();
}

// Codes are UpdateStatus values cast to int; the form itself uses 255 for its own failures. An
// unlisted code gives an empty text, which showStatus() does not display.
QString statusText(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("업데이트 서버에 연결할수 없습니다");
    case 2:
        return QStringLiteral("업데이트 파일을 찾을수 없습니다");
    case 8:
        return QStringLiteral("업데이트 파일이 손상되었습니다");
    case 10:
        return QStringLiteral("업데이트 정보에 오류가 있습니다");
    case 11:
        return QStringLiteral("업데이트 인증이 일치하지 않습니다");
    case 255:
        return QStringLiteral("알수없는 업데이트 오류입니다");
    default:
        return QString();
    }
}

// Lets onProgress() tell the small control and signature files from the release itself, whatever
// the case of the server's names.
bool isReleaseInformation(const QString& name)
{
    const QString upper = UpperAscii(name);
    return upper.endsWith(QLatin1String(".UPI")) || upper.endsWith(QLatin1String(".SIG"));
}

bool isTlsError(FtpResult::Error e)
{
    return e == FtpResult::Error::TlsUnavailable || e == FtpResult::Error::TlsFailed;
}

bool startDetached(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    p.setWorkingDirectory(folder);
    return p.startDetached();
}

} // namespace

// When the database cannot be reached the constructor stops early, leaving m_names unset; check()
// then returns false because the session is not connected.
TZZUpdateForm::TZZUpdateForm(const UpdateSetup& setup, Messages& messages, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                          Qt::WindowCloseButtonHint),
      m_setup(setup), m_messages(messages)
{
    setObjectName(QStringLiteral("TZZUpdateForm"));
    setWindowTitle(QStringLiteral("업데이트확인중 입니다...."));
    buildWindow();
    if (!m_session.connect(m_setup.database)) {
        m_messages.error(m_session.lastError(), QStringLiteral("오류"));
        return;
    }
    // Title bar only while checking.
    m_body->hide();
    // Collapses the client area, and start() has to lift both height limits again before the body
    // can show.
    setFixedHeight(0);
    m_names = ReleaseNames::forProgram(m_setup.programPath);
    PrepareLocalFiles(m_names);
    m_damaged = false;
}

TZZUpdateForm::~TZZUpdateForm()
{
    // Ends the updater while the form's other members still exist, as its signals are connected to
    // this form.
    m_updater.reset();
}

// Everything goes into m_body, so hiding that one widget leaves just the title bar. It must run
// before the rest of the constructor, which hides m_body.
void TZZUpdateForm::buildWindow()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_body = new QWidget(this);
    outer->addWidget(m_body);
    auto* layout = new QVBoxLayout(m_body);
    const QPixmap marker = style()->standardPixmap(QStyle::SP_ArrowRight);
    for (int i = 0; i < 3; ++i) {
        auto* row = new QHBoxLayout;
        m_markers[i] = new QLabel(m_body);
        m_markers[i]->setPixmap(marker);
        m_markers[i]->setFixedSize(marker.size());
        m_markers[i]->setObjectName(QStringLiteral("%1Marker").arg(QLatin1String(kStepNames[i])));
        m_stepLabels[i] = new QLabel(QString::fromUtf8(kStepTexts[i]), m_body);
        m_stepLabels[i]->setObjectName(QLatin1String(kStepNames[i]));
        row->addWidget(m_markers[i]);
        row->addWidget(m_stepLabels[i], 1);
        layout->addLayout(row);
    }
    m_fileName = new QLabel(QStringLiteral("파일명"), m_body);
    m_fileName->setObjectName(QStringLiteral("fileNameLabel"));
    m_fileSize = new QLabel(QStringLiteral("파일용량"), m_body);
    m_fileSize->setObjectName(QStringLiteral("fileSizeLabel"));
    m_progress = new QProgressBar(m_body);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setAccessibleName(QStringLiteral("수신 진행"));
    m_progress->setTextVisible(false);
    m_progress->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: #e00000; }"));
    // A range of 0 to 0 would make Qt show a busy animation, so the maximum is at least 1 here and
    // in onProgress().
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_cancel = new QPushButton(QStringLiteral("  취소"), m_body);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setAccessibleName(QStringLiteral("취소"));
    connect(m_cancel, &QPushButton::clicked, this, &TZZUpdateForm::cancel);
    layout->addWidget(m_fileName);
    layout->addWidget(m_fileSize);
    layout->addWidget(m_progress);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    // Comes after the loop because setStep() touches all three labels and markers.
    setStep(Connecting);
    setMinimumWidth(380);
}

// Emits stepChanged on every call, even when the step stays the same, as it does when several
// files are received in a row.
void TZZUpdateForm::setStep(int step)
{
    for (int i = 0; i < 3; ++i) {
        QFont f = m_stepLabels[i]->font();
        f.setBold(i == step);
        m_stepLabels[i]->setFont(f);
        // Keep the marker's room so the captions do not move.
        m_markers[i]->setPixmap(i == step ? style()->standardPixmap(QStyle::SP_ArrowRight) : QPixmap());
        m_stepLabels[i]->setAccessibleDescription(i == step ? QStringLiteral("진행 중") : QString());
    }
    emit stepChanged(step);
}

// True only when the listing calls for an update; being up to date and failing both give false. On
// the way it stores the connection, the file names and the new code that start() and finish() use.
bool TZZUpdateForm::check()
{
    if (!m_session.isConnected())
        return false;
    Statement rows(m_session, QStringLiteral("SELECT 코드, 코드명 FROM 공통기초코드 WHERE 구분 = :p_구분"));
    rows.bindText(QStringLiteral("p_구분"), QStringLiteral("FT"));
    if (!rows.open())
        return false;
    if (rows.rowCount() == 0) {
        m_messages.error(QStringLiteral("업데이트 할수있는 기초코드 정보가 부족합니다"),
                         QStringLiteral("기초코드 오류"));
        return false;
    }
    QString first;
    QString second;
    // The query has no ORDER BY, so the entries are picked by their code and not by position.
    // Other FT rows are ignored.
    for (bool more = rows.first(); more; more = rows.next()) {
        if (rows.text(0) == QLatin1String(kFirstEntryCode))
            first = rows.text(1);
        else if (rows.text(0) == QLatin1String(kSecondEntryCode))
            second = rows.text(1);
    }
    // Both entries are copied out by now, so the database connection is not held during the slow
    // FTP work.
    m_session.disconnect();

    show();
    const FtpOptions options = ftpOptions();
    FtpResult result;
    QStringList detailed;
    QStringList bare;
    // The client is created, used and destroyed inside the worker, as FtpClient serves one thread
    // at a time. `result`, `detailed` and `bare` are read only after runAside() returns.
    runAside([&] {
        FtpClient ftp(options);
        FtpEntry entry = ParseFtpEntry(first);
        result = ftp.connect(entry);
        if (!result.ok()) {
            ftp.disconnect();
            const FtpResult firstResult = result;
            entry = ParseFtpEntry(second);
            // The second entry is tried after any failure of the first, a refused login included.
            // Without a second entry the result is Unreachable, with no connection attempt.
            result =
                second.isEmpty() ? FtpResult{FtpResult::Error::Unreachable, QString()} : ftp.connect(entry);
            // A TLS refusal of the first server is what the store must report,
            // not that the second could not be reached.
            if (!result.ok() && isTlsError(firstResult.error) && !isTlsError(result.error))
                result = firstResult;
        }
        if (!result.ok())
            return;
        // Remembers the entry that answered, so start() downloads from the same server that was
        // judged here.
        m_connection = entry;
        result = ftp.changeDirectory();
        if (!result.ok()) {
            // Any failure at this step is reported as a missing folder, whatever error
            // changeDirectory() gave.
            result.error = FtpResult::Error::NoFolder;
            ftp.disconnect();
            return;
        }
        // JudgeListing needs both forms of the listing, so a failure of either one ends the check.
        result = ftp.list(&detailed);
        if (result.ok())
            result = ftp.nameList(&bare);
        ftp.disconnect();
    });
    hide();
    switch (result.error) {
    case FtpResult::Error::None:
        break;
    case FtpResult::Error::Unreachable:
    case FtpResult::Error::LoginDenied:
        m_messages.error(QStringLiteral("FTP 서버에 접속할수가 없습니다"), QStringLiteral("FTP 연결 오류"));
        return false;
    case FtpResult::Error::NoFolder:
        m_messages.error(QStringLiteral("FTP 서버에 폴더가 존재하지 않습니다"),
                         QStringLiteral("FTP 연결 오류"));
        return false;
    case FtpResult::Error::TlsUnavailable:
        m_messages.error(QStringLiteral("FTP 서버가 TLS 보안 연결을 지원하지 않아 접속하지 않았습니다 "
                                        "(pos.ini [update] ftp_tls)"),
                         QStringLiteral("FTP 연결 오류"));
        return false;
    case FtpResult::Error::TlsFailed:
        m_messages.error(QStringLiteral("FTP 서버의 인증서를 확인할 수 없어 접속하지 않았습니다 "
                                        "(pos.ini [update] ca_file)"),
                         QStringLiteral("FTP 연결 오류"));
        return false;
    default:
        // A listing that fails ends the check quietly.
        return false;
    }

    // Compares the server's listing with the update code stored locally. finish() stores the
    // verdict's new code later, once the release is installed or skipped.
    const ListingVerdict verdict = JudgeListing(m_names, detailed, bare, ReadUpdateCode(m_names.localIni));
    if (verdict.result == ListingVerdict::Result::FilesMissing) {
        m_messages.error(QStringLiteral("업데이트 정보파일이나 업데이트 파일이 존재하지 않습니다"),
                         QStringLiteral("FTP 파일정보 오류"));
        return false;
    }
    m_bareNames = bare;
    m_controlName = verdict.controlName;
    m_newCode = verdict.newCode;
    return verdict.result == ListingVerdict::Result::Update;
}

// Returns only when the update is over, since it waits in its own event loop. m_running stays true
// throughout, which is what allows cancel() to act and makes closeEvent() hold the window open.
TZZUpdateForm::Outcome TZZUpdateForm::start()
{
    m_running = true;
    setWindowTitle(QStringLiteral("업데이트 중입니다...."));
    // Undoes the setFixedHeight(0) of the constructor; otherwise adjustSize() could not make room
    // for the body.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    m_body->show();
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    QCoreApplication::processEvents();
    setStep(Connecting);

    // Downloads and the unpacked files stay beside the program until they
    // are checked, so the final renames stay on one file system.
    const QString folder = QFileInfo(m_names.programPath).absolutePath();
    // The folder and its contents are deleted when `work` goes out of scope, so finish() has to
    // move the staged files out before this function returns. It is invalid when the program's
    // folder cannot be written to.
    QTemporaryDir work(QDir(folder).filePath(QStringLiteral(".update-XXXXXX")));
    if (!work.isValid()) {
        showStatus(255);
        m_running = false;
        hide();
        return Outcome::Failed;
    }
    UpdateRequest request;
    request.entry = m_connection;
    request.options = ftpOptions();
    request.installedSerial = ReadReleaseSerial(m_names.localIni);
    request.names = m_names;
    request.controlName = m_controlName;
    request.bareNames = m_bareNames;
    request.publicKey = m_setup.publicKey;
    request.workFolder = work.path();
    m_updater = std::make_unique<Updater>(request);
    // The signals are connected before m_updater->start(), so none of them is missed.
    connect(m_updater.get(), &Updater::downloadStarting, this, [this](const QString& name) {
        setStep(Receiving);
        m_fileName->setText(name);
    });
    connect(m_updater.get(), &Updater::fileProgress, this, &TZZUpdateForm::onProgress);
    connect(m_updater.get(), &Updater::damagedDetected, this, [this] { m_damaged = true; });
    QEventLoop loop;
    connect(m_updater.get(), &Updater::finished, &loop, &QEventLoop::quit);
    m_updater->start();
    loop.exec();
    // finish() reads the updater's outcome by reference, so the updater may be destroyed only
    // afterwards.
    const Outcome outcome = finish();
    m_updater.reset();
    m_running = false;
    hide();
    return outcome;
}

void TZZUpdateForm::onProgress(const QString& name, qint64 received, qint64 total)
{
    m_fileName->setText(name);
    m_fileSize->setText(QStringLiteral("%1 / %2 Byte")
                            .arg(Fixed4::fromInt(received).format(QStringLiteral("#,##0")),
                                 Fixed4::fromInt(total).format(QStringLiteral("#,##0"))));
    // The bar counts kilobytes for files beyond its integer range.
    const qint64 scale = total > 0x7fffffff ? 1024 : 1;
    m_progress->setMaximum(static_cast<int>(qMax<qint64>(total / scale, 1)));
    m_progress->setValue(static_cast<int>(qMin(received, total) / scale));
    // The control and signature files also reach their full size, but the release is still to
    // come, so they must not move the step on. An unknown total never does.
    if (total > 0 && received == total && !isReleaseInformation(name))
        setStep(Restarting);
}

// The order of the tests matters: a cancelled run is settled before its status is looked at, so
// stopping is not shown as an error, and nothing is installed until the skipped and damaged cases
// are ruled out.
TZZUpdateForm::Outcome TZZUpdateForm::finish()
{
    const UpdateOutcome& out = m_updater->outcome();
    if (m_cancelled || out.aborted)
        return Outcome::Cancelled;
    if (out.status != UpdateStatus::Ok) {
        showStatus(static_cast<int>(out.status));
        return Outcome::Failed;
    }
    if (out.skipped) {
        // Not installed, and not fetched again: the listing line is stored as
        // if it had been, the installed serial stays.
        if (!WriteUpdateCode(m_names.localIni, m_newCode)) {
            showStatus(255);
            return Outcome::Failed;
        }
        return Outcome::Skipped;
    }
    if (m_damaged || out.damaged) {
        // Set before the message appears, so that closing the window meanwhile does not bring up
        // the cancel question.
        m_damaged = true;
        m_messages.error(
            QStringLiteral("[*] 수신받은 파일이 손상되었습니다.\n\n"
                           "서버에서 업데이트가 이루어지고있거나 회선 이상일 가능성이 높습니다.\n"
                           "잠시후 다시 수신받으시기바랍니다."),
            QStringLiteral("수신에러"));
        return Outcome::Refused;
    }
    setStep(Restarting);
    QString error;
    // The update code is stored once the files are in place, so a release
    // that could not be put in place is tried again at the next start.
    if (!InstallRelease(m_names, out.stagedFolder, out.stagedFiles, &error) ||
        !WriteInstalledRelease(m_names.localIni, m_newCode, out.serial)) {
        showStatus(255);
        return Outcome::Failed;
    }
    // An empty m_setup.restart falls back to startDetached, so a caller may supply its own
    // launcher.
    const Restarter restart = m_setup.restart ? m_setup.restart : Restarter(startDetached);
    // The files and the update code are already stored at this point, so a failed launch still
    // leaves the new release in place for the next start.
    if (!restart(m_names.programPath, m_setup.arguments, m_setup.workingDirectory)) {
        showStatus(255);
        return Outcome::Failed;
    }
    return Outcome::Restarted;
}

// Used by both check() and start(), so the two connect under the same rules. The timeouts keep
// their FtpOptions defaults of 3000 ms and 30 s.
FtpOptions TZZUpdateForm::ftpOptions() const
{
    FtpOptions options;
    options.passive = m_setup.passive;
    options.tls = m_setup.tls;
    options.caFile = m_setup.caFile;
    return options;
}

void TZZUpdateForm::showStatus(int code)
{
    const QString text = statusText(code);
    if (!text.isEmpty())
        m_messages.error(text, QStringLiteral("업데이트 오류"));
}

void TZZUpdateForm::cancel()
{
    // Nothing to stop before start() or after it, no second question once cancelled, and none when
    // the release is already known to be damaged.
    if (m_damaged || m_cancelled || !m_running)
        return;
    if (!m_messages.ask(QStringLiteral("업데이트를 중지하시겠습니까?"), QStringLiteral("업데이트 중지")))
        return;
    // Set before stop(), so finish() returns Cancelled whatever status the updater ends with. The
    // window stays until the updater reports finished. m_updater is null if the click comes before
    // start() has created it.
    m_cancelled = true;
    if (m_updater)
        m_updater->stop();
}

void TZZUpdateForm::closeEvent(QCloseEvent* event)
{
    if (m_running && !m_cancelled)
        cancel();
    // Tested again because cancel() may have changed m_cancelled. If the user answers no, it is
    // still false and the window stays open.
    if (m_running && !m_cancelled)
        event->ignore();
    else
        event->accept();
}

// Leaves programPath, arguments, workingDirectory and restart unset; RunStartupUpdate fills them
// in.
UpdateSetup SetupFromSettings(const db::Settings& settings)
{
    UpdateSetup s;
    s.database = settings.db;
    s.passive = settings.updateFtpPassive;
    // Only an explicit "try" lets the login go out unencrypted; a value
    // misspelt is taken as the safe "required".
    s.tls = settings.updateFtpTls.trimmed().compare(QLatin1String("try"), Qt::CaseInsensitive) == 0
                ? FtpTls::Try
                : FtpTls::Required;
    s.caFile = settings.updateCaFile;
    QByteArray keyText = settings.updatePublicKey.toLatin1();
    const QString& keyFile = settings.updatePublicKeyFile;
    // A key written directly in the settings wins; the key file is read only when that text is
    // empty.
    if (keyText.isEmpty() && !keyFile.isEmpty()) {
        QFile f(keyFile);
        if (f.open(QIODevice::ReadOnly))
            keyText = f.readAll();
    }
    // A key that cannot be read leaves the key empty: nothing is installed.
    s.publicKey = ParsePublicKey(keyText, nullptr);
    return s;
}

// True only when the new program was launched. Up to date, cancelled, skipped, refused and failed
// all give false, and so does an exception on this thread.
bool RunStartupUpdate(const db::Settings& settings, db::Messages& messages, const QStringList& arguments)
{
    try {
        UpdateSetup setup = SetupFromSettings(settings);
        setup.programPath = QCoreApplication::applicationFilePath();
        setup.arguments = arguments;
        // Passed on so that the restarted program resolves relative paths as this one does.
        setup.workingDirectory = QDir::currentPath();
        setup.restart = startDetached;
        TZZUpdateForm form(setup, messages);
        if (form.check())
            return form.start() == TZZUpdateForm::Outcome::Restarted;
    } catch (...) {
        // Start-up continues whatever the update check ran into.
    }
    return false;
}

} // namespace pos::update
