/*
 * Talks to an FTP server through one libcurl handle, to test a login or a folder, list a directory
 * and download files. connect() must succeed first: it creates the handle and sets login, timeouts
 * and TLS on it, and these stay in force for later calls. Without a handle those calls return
 * Unreachable. Each request builds its full URL from the stored entry, sets its own options on the
 * shared handle, and has its curl code turned into an FtpResult by classify().
 */
#include "update/FtpClient.h"

#include <QFile>
#include <QIODevice>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace pos::update {

namespace {

void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Where one request's bytes go: buffer if set, else out, else nowhere. It lives on the stack of
// the method that runs the request, so curl's pointer to it is good only during curl_easy_perform.
struct Transfer
{
    QIODevice* out = nullptr;
    QByteArray* buffer = nullptr;
    const FtpClient::Progress* progress = nullptr;
    bool writeFailed = false;
};

size_t writeData(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->buffer) {
        t->buffer->append(data, static_cast<qsizetype>(n));
        return n;
    }
    if (!t->out)
        return n;
    // A short write counts as a failure. Returning a count other than n makes curl stop, and the
    // flag lets retrieve() tell a local failure from a server one.
    if (t->out->write(data, static_cast<qint64>(n)) != static_cast<qint64>(n)) {
        t->writeFailed = true;
        return 0;
    }
    return n;
}

// A progress callback that returns false cancels the download: the non-zero result makes curl end
// with CURLE_ABORTED_BY_CALLBACK, which classify() reports as Aborted.
int transferInfo(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    if (t->progress && *t->progress && !(*t->progress)(dlNow, dlTotal))
        return 1;
    return 0;
}

FtpResult::Error classify(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return FtpResult::Error::None;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_URL_MALFORMAT:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        return FtpResult::Error::Unreachable;
    case CURLE_LOGIN_DENIED:
        return FtpResult::Error::LoginDenied;
    case CURLE_USE_SSL_FAILED:
        return FtpResult::Error::TlsUnavailable;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return FtpResult::Error::TlsFailed;
    // The code curl gives when the server refuses the directory change.
    case CURLE_REMOTE_ACCESS_DENIED:
        return FtpResult::Error::NoFolder;
    // A refused LIST or NLST also ends up here, and listing() relies on that to try its fallback.
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
        return FtpResult::Error::NotFound;
    case CURLE_ABORTED_BY_CALLBACK:
        return FtpResult::Error::Aborted;
    default:
        return FtpResult::Error::Failed;
    }
}

// Accepts both CRLF and LF endings: "a\r\nb\n" gives "a" and "b". Blank lines are dropped, but
// leading spaces of the others are kept.
QStringList splitLines(const QByteArray& data)
{
    QStringList lines;
    for (QByteArray line : data.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            lines << QString::fromUtf8(line);
    }
    return lines;
}

} // namespace

FtpClient::FtpClient(const FtpOptions& options) : m_options(options)
{
    initCurl();
}

FtpClient::~FtpClient()
{
    disconnect();
}

// Clearing the handle makes a second call harmless, and it is the null that the other methods test
// for.
void FtpClient::disconnect()
{
    if (m_handle)
        curl_easy_cleanup(static_cast<CURL*>(m_handle));
    m_handle = nullptr;
}

QString FtpClient::baseUrl() const
{
    return QStringLiteral("ftp://%1:%2/")
        .arg(QString::fromUtf8(QUrl::toPercentEncoding(m_entry.host)))
        .arg(m_entry.port);
}

QString FtpClient::directoryUrl() const
{
    // "%2F" makes the first component absolute, so the server sees "CWD /dir".
    const QString dir = m_entry.changeTo();
    if (dir.isEmpty())
        return baseUrl();
    QString url = baseUrl() + QStringLiteral("%2F");
    // mid(1) drops the leading slash that "%2F" already stands for, so "/pub/new" becomes
    // ".../%2Fpub/new/". The closing slash marks a directory to curl and lets retrieve() append a
    // file name directly.
    const QStringList parts = dir.mid(1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts)
        url += QString::fromLatin1(QUrl::toPercentEncoding(part)) + QLatin1Char('/');
    return url;
}

FtpResult FtpClient::connect(const FtpEntry& entry)
{
    disconnect();
    m_entry = entry;
    CURL* h = curl_easy_init();
    if (!h)
        return {FtpResult::Error::Failed, QStringLiteral("curl_easy_init")};
    m_handle = h;
    const QByteArray user = entry.user.toUtf8();
    const QByteArray password = entry.password.toUtf8();
    // curl copies string options, so these local byte arrays may go away after connect() returns.
    curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_options.connectTimeoutMs));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(m_options.idleTimeoutSeconds));
    curl_easy_setopt(h, CURLOPT_ACCEPTTIMEOUT_MS, static_cast<long>(m_options.idleTimeoutSeconds * 1000));
    // Less than one byte per second for the idle time ends a transfer as timed out. A slow
    // download that keeps moving has no overall limit.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_options.idleTimeoutSeconds));
    curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    const bool tlsRequired = m_options.tls == FtpTls::Required;
    // With ALL the connection fails if the server offers no TLS; with TRY it goes on unencrypted.
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(tlsRequired ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(h, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_options.caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, QFile::encodeName(m_options.caFile).constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
    // Keeps curl from using signals for timeouts, which is not workable in a program with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Required TLS overrides the active-mode setting; a null FTPPORT selects passive mode.
    if (m_options.passive || tlsRequired) {
        curl_easy_setopt(h, CURLOPT_FTPPORT, nullptr);
    } else {
        // Active mode: the server connects back to the address this connection uses.
        curl_easy_setopt(h, CURLOPT_FTPPORT, "-");
    }
    // Logs in without transferring anything. The handle keeps the connection open for the next
    // request.
    FtpResult r = perform(baseUrl(), true);
    if (!r.ok())
        disconnect();
    return r;
}

// Only tests that the folder can be entered. Listings and downloads carry the folder in their own
// URLs, so they do not depend on this call.
FtpResult FtpClient::changeDirectory()
{
    if (!m_handle)
        return {FtpResult::Error::Unreachable, QString()};
    if (m_entry.changeTo().isEmpty())
        return {};
    return perform(directoryUrl(), true);
}

FtpResult FtpClient::perform(const QString& url, bool noBody)
{
    CURL* h = static_cast<CURL*>(m_handle);
    const QByteArray u = url.toUtf8();
    curl_easy_setopt(h, CURLOPT_URL, u.constData());
    curl_easy_setopt(h, CURLOPT_NOBODY, noBody ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(h, CURLOPT_DIRLISTONLY, 0L);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
    Transfer t;
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeData);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    const CURLcode code = curl_easy_perform(h);
    return {classify(code), QString::fromUtf8(curl_easy_strerror(code))};
}

// Sends command and, only if that ends as NotFound, fallback: "LIST *.*" answered with 550 is
// followed by a plain "LIST". *out is replaced on success and left untouched on failure.
FtpResult FtpClient::listing(const char* command, const char* fallback, bool namesOnly, QStringList* out)
{
    if (!m_handle)
        return {FtpResult::Error::Unreachable, QString()};
    CURL* h = static_cast<CURL*>(m_handle);
    const QByteArray u = directoryUrl().toUtf8();
    for (const char* request : {command, fallback}) {
        QByteArray data;
        Transfer t;
        t.buffer = &data;
        curl_easy_setopt(h, CURLOPT_URL, u.constData());
        curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(h, CURLOPT_DIRLISTONLY, namesOnly ? 1L : 0L);
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeData);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
        const CURLcode code = curl_easy_perform(h);
        // Options stick to the handle. retrieve() does not reset these two itself, and a leftover
        // DIRLISTONLY would make curl list instead of download.
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(h, CURLOPT_DIRLISTONLY, 0L);
        const FtpResult r{classify(code), QString::fromUtf8(curl_easy_strerror(code))};
        if (r.ok()) {
            *out = splitLines(data);
            return r;
        }
        // Servers without wildcard support answer the mask with 550.
        if (r.error != FtpResult::Error::NotFound)
            return r;
        if (request == fallback)
            return r;
    }
    return {FtpResult::Error::Failed, QString()};
}

FtpResult FtpClient::list(QStringList* lines)
{
    return listing("LIST *.*", "LIST", false, lines);
}

FtpResult FtpClient::nameList(QStringList* names)
{
    return listing("NLST *.*", "NLST", true, names);
}

// Streams the file straight into out, so after a failure or a cancel the bytes received so far
// remain there for the caller to deal with.
FtpResult FtpClient::retrieve(const QString& name, QIODevice* out, const Progress& progress)
{
    if (!m_handle)
        return {FtpResult::Error::Unreachable, QString()};
    CURL* h = static_cast<CURL*>(m_handle);
    const QByteArray u = (directoryUrl() + QString::fromLatin1(QUrl::toPercentEncoding(name))).toUtf8();
    Transfer t;
    t.out = out;
    t.progress = &progress;
    curl_easy_setopt(h, CURLOPT_URL, u.constData());
    curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeData);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    // curl calls the progress function only while NOPROGRESS is 0.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, transferInfo);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    const CURLcode code = curl_easy_perform(h);
    // Switched off again because the progress data points at the local t, which is gone once this
    // method returns.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, nullptr);
    // Checked first, since curl's own code would only say that writing failed in general.
    if (t.writeFailed)
        return {FtpResult::Error::Failed, QStringLiteral("local write failed")};
    return {classify(code), QString::fromUtf8(curl_easy_strerror(code))};
}

} // namespace pos::update
