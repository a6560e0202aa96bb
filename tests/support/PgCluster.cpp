/*
 * Runs a throwaway PostgreSQL server for a test by driving the installed command-line tools as
 * child processes and then talking to the server through short-lived owner sessions. The first
 * start() builds the data folder, access rules, optional certificates and optional network before
 * it launches the server; later starts relaunch the same folder on the same port. Whether a step
 * may run hangs on the shared state: the folder, the port claim, and the running and made flags. A
 * standby is a second object of the same class, filled from a running primary. Failures come back
 * as false or an empty value with the text in *error.
 */
#include "PgCluster.h"

#include "TestDatabase.h"
#include "TestTls.h"

#include "db/DemoData.h"
#include "db/Security.h"
#include "db/Session.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

using namespace pos::db;

namespace {

// Compares version folders as numbers, since as text "9" would sort after "16". A name that is no
// whole number, such as "9.6", converts to 0 and so counts as the oldest. The result is empty when
// no folder qualifies, which Available() and initialise() take as "not installed".
QString newestServerBin()
{
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
        const QString bin = root.filePath(*it + QStringLiteral("/bin"));
        // Both programs must be there: a version folder that lacks either is passed over for the
        // next older one.
        if (QFile::exists(bin + QStringLiteral("/pg_ctl")) && QFile::exists(bin + QStringLiteral("/initdb")))
            return bin;
    }
    return QString();
}

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// Hands a path to the postgres user, which the server runs as when the test is root.
bool giveToPostgres(const QString& path)
{
    // Without root the server runs as the test's own user, who already owns the path.
    if (!runningAsRoot())
        return true;
    // Changes this one path and nothing below it, so callers name each file the server must own.
    // No postgres account counts as failure.
    const passwd* pw = ::getpwnam("postgres");
    return pw && ::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) == 0;
}

bool portIsFree(int port)
{
    // Nothing answers on loopback: the connection is refused at once.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Without a socket nothing can be probed, so the port counts as taken and the caller moves on.
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<quint16>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool answered = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    // Only a completed connection marks the port as taken. The answer can be out of date a moment
    // later, which is why start() and makeStandby() retry.
    return !answered;
}

// A port below the range the system hands out to outgoing connections,
// claimed for as long as *lock stays open: an flock on a file named after the
// port, in a folder every test process shares. A cluster keeps its claim while
// it is stopped, so no other test's cluster binds the port meanwhile and the
// start on the same port finds it free. The kernel drops the claim of a
// process that dies.
int freePort(int* lock)
{
    const QString folder = QDir::temp().filePath(QStringLiteral("pos-test-ports"));
    // Shared by every user's tests, as /tmp is.
    if (QDir().mkpath(folder))
        ::chmod(QFile::encodeName(folder).constData(), 01777);
    // Each failed candidate costs one of 100 tries. When all are used up the result is 0 and *lock
    // is left as it was, so callers test for 0 before using the port.
    for (int i = 0; i < 100; ++i) {
        // bounded(12000) yields 0 to 11999, so candidates run from 20000 to 31999.
        const int candidate = 20000 + static_cast<int>(QRandomGenerator::global()->bounded(12000));
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(QString::number(candidate)));
        // O_CLOEXEC keeps the descriptor out of the programs run() launches: an flock lives until
        // the last copy of its descriptor is closed, so an inherited one would hold the claim
        // after releasePort(). A file made by another user cannot be opened with mode 0600 and is
        // skipped like a taken port.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            continue;
        // The lock comes before the probe, so two tests never probe the same port at once. LOCK_NB
        // makes a claimed port fail straight away instead of waiting for its holder. The file
        // itself stays on disk; only the lock on it means anything.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && portIsFree(candidate)) {
            *lock = fd;
            return candidate;
        }
        ::close(fd);
    }
    return 0;
}

// Closing the descriptor drops the flock. The value -1 stands for no claim, so a second call, or
// one for a cluster that never claimed a port, does nothing.
void releasePort(int* lock)
{
    if (*lock >= 0)
        ::close(*lock);
    *lock = -1;
}

} // namespace

PgCluster::PgCluster() : PgCluster(Options()) {}

// Only looks up the server programs; folders, ports and processes wait for start().
PgCluster::PgCluster(const Options& options) : m_options(options), m_bin(newestServerBin()) {}

// The order matters: the server is stopped while its data folder and namespace still exist, and
// the port claim goes last, so no other test is given the port while this server may hold it. The
// temporary folder is removed after this body, when the members are destroyed.
PgCluster::~PgCluster()
{
    if (m_running)
        stop(Stop::Immediate);
    removeNetwork();
    // The schema goes with the folder; nothing to drop on a server that is gone.
    m_database.reset();
    releasePort(&m_portLock);
}

bool PgCluster::Available(QString* why)
{
    if (!newestServerBin().isEmpty())
        return true;
    if (why)
        *why = QStringLiteral("no PostgreSQL server installed (/usr/lib/postgresql/*/bin)");
    return false;
}

// Checks in the order root, then ip(8), and reports the first that is missing. `why` may be null
// here, as in Available().
bool PgCluster::OwnNetworkAvailable(QString* why)
{
    if (!runningAsRoot()) {
        if (why)
            *why = QStringLiteral("a network namespace needs root");
        return false;
    }
    if (!QFile::exists(QStringLiteral("/usr/sbin/ip")) && !QFile::exists(QStringLiteral("/sbin/ip"))) {
        if (why)
            *why = QStringLiteral("ip(8) is not installed (iproute2)");
        return false;
    }
    return true;
}

namespace {
// Runs one ip(8) command and fails on a missing program, a crash, a non-zero exit code or more
// than 30 seconds. Merged channels put what ip prints on stderr into the message.
bool runIp(const QStringList& args, QString* error)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("ip"), args);
    if (!p.waitForStarted() || !p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0) {
        *error = QStringLiteral("ip %1: %2 %3")
                     .arg(args.join(QLatin1Char(' ')), p.errorString(), QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}
} // namespace

// Builds a veth pair with one end on the host and the other in a new namespace. The names are
// stored before the first command runs, so removeNetwork() can clear up after a chain that broke
// halfway.
bool PgCluster::makeNetwork(QString* error)
{
    if (!OwnNetworkAvailable(error))
        return false;
    auto* rng = QRandomGenerator::global();
    // Six hex digits, padded with zeros, keep parallel tests apart. They also keep the link names
    // at nine characters, within the 15 that Linux allows for an interface.
    const QString id = QStringLiteral("%1").arg(rng->bounded(0x1000000), 6, 16, QLatin1Char('0'));
    const QString net = QStringLiteral("10.%1.%2.").arg(200 + rng->bounded(50)).arg(rng->bounded(256));
    // A /30 holds four addresses, so the base is a multiple of 4 from 0 to 252. With base 8 the
    // network is .8, the host end .9, the server .10 and the broadcast address .11.
    const int base = static_cast<int>(rng->bounded(64)) * 4;
    const QString hostAddress = net + QString::number(base + 1);
    m_netns = QStringLiteral("pos") + id;
    m_hostLink = QStringLiteral("pv%1h").arg(id);
    m_serverLink = QStringLiteral("pv%1n").arg(id);
    // Replaces the loopback default, so the listen address, the client tools and every DbConfig
    // made later point at the namespace.
    m_host = net + QString::number(base + 2);
    const QStringList inNs{"netns", "exec", m_netns, "ip"};
    // The order is needed: the server's end must be moved into the namespace before it gets its
    // address, because moving a link drops the addresses it has. The && chain stops at the first
    // failure, whose message stays in *error.
    return runIp({"netns", "add", m_netns}, error) &&
           runIp({"link", "add", m_hostLink, "type", "veth", "peer", "name", m_serverLink}, error) &&
           runIp({"link", "set", m_serverLink, "netns", m_netns}, error) &&
           runIp({"addr", "add", hostAddress + "/30", "dev", m_hostLink}, error) &&
           runIp({"link", "set", m_hostLink, "up"}, error) &&
           runIp(inNs + QStringList{"addr", "add", m_host + "/30", "dev", m_serverLink}, error) &&
           runIp(inNs + QStringList{"link", "set", m_serverLink, "up"}, error) &&
           runIp(inNs + QStringList{"link", "set", "lo", "up"}, error);
}

void PgCluster::removeNetwork()
{
    // An empty name means no network was made or it is already gone, so repeated calls are
    // harmless.
    if (m_netns.isEmpty())
        return;
    QString ignored;
    // Run after the server has stopped, because processes still inside would keep the namespace
    // alive under its deleted name.
    runIp({"netns", "del", m_netns}, &ignored);
    // Deleting the namespace takes its end of the pair along, and with it the peer. This call
    // matters when makeNetwork() failed before the move and both ends are still on the host;
    // otherwise its failure is expected and ignored.
    runIp({"link", "del", m_hostLink}, &ignored);
    m_netns.clear();
}

bool PgCluster::lineDown(QString* error)
{
    if (m_netns.isEmpty()) {
        *error = QStringLiteral("the cluster has no network of its own (Options::ownNetwork)");
        return false;
    }
    // Only the server's end goes down. Its IPv4 address stays configured, so lineUp() need not add
    // it again. The server process keeps running and isRunning() stays true.
    return runIp({"netns", "exec", m_netns, "ip", "link", "set", m_serverLink, "down"}, error);
}

bool PgCluster::lineUp(QString* error)
{
    if (m_netns.isEmpty()) {
        *error = QStringLiteral("the cluster has no network of its own (Options::ownNetwork)");
        return false;
    }
    // The neighbour the counter's side failed to reach while the line was
    // down is forgotten, as a router's would be once its link is back.
    return runIp({"netns", "exec", m_netns, "ip", "link", "set", m_serverLink, "up"}, error) &&
           runIp({"neigh", "flush", "dev", m_hostLink}, error);
}

QString PgCluster::bin(const QString& program) const
{
    return m_bin + QLatin1Char('/') + program;
}

// Runs one of the server's own programs to its end and reports its merged output on failure. On
// success *error is not cleared, so callers go by the return value. `error` must not be null.
bool PgCluster::run(const QString& program, const QStringList& args, QString* error, int timeoutMs,
                    bool inNetwork)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Started in a folder the postgres user may enter.
    p.setWorkingDirectory(m_dir ? m_dir->path() : QDir::tempPath());
    QStringList command{bin(program)};
    command += args;
    // The wrappers go on from the inside out, giving for example "ip netns exec NAME runuser -u
    // postgres -- /usr/lib/postgresql/16/bin/pg_ctl ...". Entering a namespace needs root, so that
    // step has to come before the change of user.
    if (runningAsRoot())
        command = QStringList{"runuser", "-u", "postgres", "--"} + command;
    if (inNetwork && !m_netns.isEmpty())
        command = QStringList{"ip", "netns", "exec", m_netns} + command;
    // start() takes the list by reference, so the arguments it sees are what is left once
    // takeFirst() has removed the program.
    p.start(command.takeFirst(), command);
    if (!p.waitForStarted()) {
        *error = QStringLiteral("%1 does not start: %2").arg(program, p.errorString());
        return false;
    }
    if (!p.waitForFinished(timeoutMs)) {
        // kill() only sends the signal; the second wait lets the process end before the QProcess
        // is destroyed.
        p.kill();
        p.waitForFinished();
        *error = QStringLiteral("%1 did not finish in %2 ms").arg(program).arg(timeoutMs);
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("%1 %2: %3")
                     .arg(program, args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

QString PgCluster::dataFolder() const
{
    return m_dir ? m_dir->filePath(QStringLiteral("data")) : QString();
}

QString PgCluster::caFile() const
{
    // Empty without TLS and before the folder exists. A standby returns the copy in its own
    // folder.
    return m_options.tls && m_dir ? m_dir->filePath(QStringLiteral("tls/ca.crt")) : QString();
}

QString PgCluster::serverLog() const
{
    if (!m_dir)
        return QString();
    // An unreadable or absent log gives an empty string, so this can be appended to any error text
    // as it is.
    QFile f(m_dir->filePath(QStringLiteral("server.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

// Takes three openssl steps: a self-signed root, a key with a signing request for the server, and
// the server certificate signed by that root. Needs m_dir, so initialise() calls it last.
bool PgCluster::makeCertificates(QString* error)
{
    // A root certificate made for this cluster alone and a server certificate
    // from it for 127.0.0.1 and localhost, so verify-full with caFile() accepts it.
    const QString dir = m_dir->filePath(QStringLiteral("tls"));
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("cannot make ") + dir;
        return false;
    }
    QFile cnf(dir + QStringLiteral("/openssl.cnf"));
    if (!cnf.open(QIODevice::WriteOnly)) {
        *error = cnf.errorString();
        return false;
    }
    // One file serves all three steps: [req] and [dn] for the requests, [ca] and [server] as the
    // extension sections picked by name.
    cnf.write("[req]\ndistinguished_name = dn\nprompt = no\n[dn]\nCN = pos-test CA\n"
              "[ca]\nbasicConstraints = critical,CA:TRUE\nkeyUsage = critical,keyCertSign,cRLSign\n"
              "subjectKeyIdentifier = hash\n"
              "[server]\nbasicConstraints = critical,CA:FALSE\n"
              "keyUsage = critical,digitalSignature,keyEncipherment\nextendedKeyUsage = serverAuth\n"
              "subjectAltName = IP:127.0.0.1,DNS:localhost\nauthorityKeyIdentifier = keyid\n");
    // Closing flushes the buffered text; openssl opens the file by name and could otherwise read
    // it incomplete.
    cnf.close();
    // -nodes leaves the keys without a passphrase, since nobody is there to type one when the
    // server starts.
    const QStringList key{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    const QString c = dir + QStringLiteral("/openssl.cnf");
    // The || chain stops at the first step that fails, as each needs the files of the one before.
    // The last step names the extension section again because openssl x509 does not take the host
    // names from the request by itself.
    if (!RunOpenssl(QStringList{"req", "-config", c, "-x509"} + key +
                        QStringList{"-days", "7", "-extensions", "ca", "-keyout", dir + "/ca.key", "-out",
                                    dir + "/ca.crt"},
                    error) ||
        !RunOpenssl(QStringList{"req", "-config", c, "-new"} + key +
                        QStringList{"-subj", "/CN=localhost", "-keyout", dir + "/server.key", "-out",
                                    dir + "/server.csr"},
                    error) ||
        !RunOpenssl({"x509", "-req", "-in", dir + "/server.csr", "-CA", dir + "/ca.crt", "-CAkey",
                     dir + "/ca.key", "-CAcreateserial", "-days", "7", "-extfile", c, "-extensions", "server",
                     "-out", dir + "/server.crt"},
                    error))
        return false;
    // The server refuses a key others may read or (run as root) that another user owns.
    QFile::setPermissions(dir + "/server.key", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::setPermissions(dir + "/ca.key", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The server reads only its own key and certificate. The root's key is needed just for signing
    // here and stays with the test's user.
    return giveToPostgres(dir) && giveToPostgres(dir + "/server.key") && giveToPostgres(dir + "/server.crt");
}

bool PgCluster::writeHba(QString* error)
{
    // The owner signs in without a password and may stream to a standby; every
    // other login (a store's) must give its own.
    QFile hba(dataFolder() + QStringLiteral("/pg_hba.conf"));
    // Truncating the file initdb wrote, instead of replacing it, keeps its owner, so the server
    // can still read it when the test runs as root.
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = hba.errorString();
        return false;
    }
    // PostgreSQL uses the first line that matches, so the postgres lines must stand above the
    // "all" lines for the same addresses; the other way round the owner would be asked for a
    // password.
    hba.write("local all all trust\n"
              "local replication postgres trust\n"
              "host replication postgres 127.0.0.1/32 trust\n"
              "host all postgres 127.0.0.1/32 trust\n"
              "host all all 127.0.0.1/32 scram-sha-256\n"
              // A cluster in a network of its own is reached over 10.0.0.0/8.
              "host all postgres 10.0.0.0/8 trust\n"
              "host all all 10.0.0.0/8 scram-sha-256\n");
    return true;
}

bool PgCluster::initialise(QString* error)
{
    // The message comes from Available(), which repeats the lookup and fills *error.
    if (m_bin.isEmpty()) {
        Available(error);
        return false;
    }
    // initdb runs as postgres under root, so the folder has to change hands before it is called.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pos-cluster.XXXXXX"));
    if (!m_dir->isValid() || !giveToPostgres(m_dir->path())) {
        *error = QStringLiteral("cannot make a folder for the cluster");
        return false;
    }
    // initdb must come before writeHba(), which overwrites a file it creates. The C locale also
    // keeps the server's messages in English, which the search for "Address already in use" in
    // start() relies on.
    if (!run(QStringLiteral("initdb"),
             {"-D", dataFolder(), "-A", "trust", "-U", "postgres", "-E", "UTF8", "--locale=C", "--no-sync"},
             error))
        return false;
    if (!writeHba(error))
        return false;
    return !m_options.tls || makeCertificates(error);
}

QString PgCluster::serverOptions(int port) const
{
    // fsync=off saves time and still allows Stop::Immediate: what a killed process has written
    // stays with the kernel, and only a crash of the machine could lose it.
    QStringList o{QStringLiteral("-p %1").arg(port), QStringLiteral("-k %1").arg(m_dir->path()),
                  QStringLiteral("-c listen_addresses=%1").arg(m_host), QStringLiteral("-c fsync=off"),
                  QStringLiteral("-c max_connections=%1").arg(m_options.maxConnections)};
    if (m_options.tls) {
        const QString tls = m_dir->filePath(QStringLiteral("tls"));
        o << QStringLiteral("-c ssl=on") << QStringLiteral("-c ssl_cert_file=%1/server.crt").arg(tls)
          << QStringLiteral("-c ssl_key_file=%1/server.key").arg(tls);
    }
    // The caller's settings come last, so they win over the ones above. pg_ctl passes the string
    // through a shell, so a value with spaces needs its own quotes.
    for (const QString& s : m_options.settings)
        o << QStringLiteral("-c ") + s;
    return o.join(QLatin1Char(' '));
}

bool PgCluster::startOn(int port, QString* error)
{
    // A fresh log for each attempt: its text is added to *error, and an old "Address already in
    // use" would make the caller retry for the wrong reason.
    QFile::remove(m_dir->filePath(QStringLiteral("server.log")));
    // pg_ctl gives up waiting after 60 seconds, well inside the 120 allowed to run(), so its own
    // message is the one reported. The final `true` starts it in the cluster's namespace, which
    // the server inherits.
    if (!run(QStringLiteral("pg_ctl"),
             {"-D", dataFolder(), "-l", m_dir->filePath(QStringLiteral("server.log")), "-w", "-t", "60", "-o",
              serverOptions(port), "start"},
             error, 120000, true)) {
        *error += serverLog();
        return false;
    }
    m_port = port;
    m_running = true;
    return true;
}

bool PgCluster::start(QString* error)
{
    if (m_running)
        return true;
    // m_port and its claim have been kept since the first start, so clients can reconnect to the
    // address they already have.
    if (m_made)
        return startOn(m_port, error);
    if (!initialise(error))
        return false;
    if (m_options.ownNetwork && !makeNetwork(error))
        return false;
    // A port free when probed may be taken before the server binds it: try
    // another. A network of its own has every port free.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // With its own network there is no claim, and m_portLock stays -1.
        const int port = m_options.ownNetwork ? 5432 : freePort(&m_portLock);
        if (port == 0) {
            *error = QStringLiteral("no free port");
            return false;
        }
        if (startOn(port, error))
            break;
        releasePort(&m_portLock);
        // Another port helps only against a clash. Any other failure would repeat itself, so it is
        // returned at once.
        if (!error->contains(QLatin1String("Address already in use")))
            return false;
    }
    if (!m_running)
        return false;
    if (!run(QStringLiteral("createdb"),
             {"-h", m_host, "-p", QString::number(m_port), "-U", "postgres", "pos_test"}, error))
        return false;
    // Set only once pos_test exists; from here on start() skips the whole set-up.
    m_made = true;
    return true;
}

// Ends the server through its data folder and not over the network, so it works while the line is
// down too. The port claim is kept for the next start.
bool PgCluster::stop(Stop mode, QString* error)
{
    if (!m_running)
        return true;
    QString ignored;
    QString* e = error ? error : &ignored;
    const bool ok =
        run(QStringLiteral("pg_ctl"),
            {"-D", dataFolder(), "-m", mode == Stop::Fast ? "fast" : "immediate", "-w", "stop"}, e);
    // After a failure the flag stays set, so the destructor tries once more.
    if (ok)
        m_running = false;
    return ok;
}

// Does for the standby what start() does for a first cluster, with pg_basebackup in place of
// initdb. The copy brings along pos_test, the access rules and the roles, so none of these are
// made again.
std::unique_ptr<PgCluster> PgCluster::makeStandby(QString* error)
{
    if (!m_running) {
        *error = QStringLiteral("the primary is not running");
        return nullptr;
    }
    // The standby on loopback, whatever network the primary has.
    Options options = m_options;
    // The other options are taken over as they are. That includes max_connections, which
    // PostgreSQL wants no lower on a standby than on its primary.
    options.ownNetwork = false;
    auto standby = std::make_unique<PgCluster>(options);
    standby->m_dir =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pos-standby.XXXXXX"));
    if (!standby->m_dir->isValid() || !giveToPostgres(standby->m_dir->path())) {
        *error = QStringLiteral("cannot make a folder for the standby");
        return nullptr;
    }
    // -R writes standby.signal and primary_conninfo: the copy follows this server.
    if (!standby->run(QStringLiteral("pg_basebackup"),
                      {"-h", m_host, "-p", QString::number(m_port), "-U", "postgres", "-D",
                       standby->dataFolder(), "-R", "-X", "stream", "-c", "fast", "--no-sync"},
                      error))
        return nullptr;
    if (m_options.tls) {
        // Its own copy of the certificates, so it outlives the primary's folder.
        const QString from = m_dir->filePath(QStringLiteral("tls"));
        const QString to = standby->m_dir->filePath(QStringLiteral("tls"));
        QDir().mkpath(to);
        for (const QString& f : QDir(from).entryList(QDir::Files)) {
            QFile::copy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f);
            // The private keys keep their owner-only permissions; the server refuses a key that
            // others may read.
            QFile::setPermissions(to + QLatin1Char('/') + f, QFile::permissions(from + QLatin1Char('/') + f));
        }
        if (!giveToPostgres(to) || !giveToPostgres(to + "/server.key") ||
            !giveToPostgres(to + "/server.crt")) {
            *error = QStringLiteral("cannot hand the standby's certificates to postgres");
            return nullptr;
        }
    }
    for (int attempt = 0; attempt < 5 && !standby->m_running; ++attempt) {
        const int port = freePort(&standby->m_portLock);
        if (port == 0) {
            *error = QStringLiteral("no free port");
            return nullptr;
        }
        if (standby->startOn(port, error))
            break;
        releasePort(&standby->m_portLock);
        if (!error->contains(QLatin1String("Address already in use")))
            return nullptr;
    }
    if (!standby->m_running)
        return nullptr;
    // Marks the set-up as done, so a later start() on the standby relaunches it on its port and
    // never runs initdb.
    standby->m_made = true;
    standby->m_standby = true;
    // Only the name is shared; the TestDatabase stays with the primary. A schema created after
    // this point is not known to the standby object.
    standby->m_schema = m_schema;
    return standby;
}

bool PgCluster::promote(QString* error)
{
    if (!run(QStringLiteral("pg_ctl"), {"-D", dataFolder(), "-w", "-t", "60", "promote"}, error))
        return false;
    // Asks the server itself, through an owner session, whether recovery is over.
    return waitWritable(60000, error);
}

// Opens a new session for every try, so a server that is down or restarting counts as "not yet"
// and not as failure. The statement runs at least once, even with `ms` at 0.
bool PgCluster::waitFor(const QString& sql, const QString& expected, int ms, QString* error)
{
    const QDeadlineTimer deadline(ms);
    QString last;
    do {
        // Fresh in each round because scalar() sets the error but never clears it; a reused string
        // would make every later success look failed.
        QString e;
        last = scalar(sql, &e);
        if (e.isEmpty() && last == expected)
            return true;
        // The timeout message then shows the last connection or SQL error in place of an empty
        // value.
        if (!e.isEmpty())
            last = e;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    *error = QStringLiteral("%1 read %2, not %3, for %4 ms").arg(sql, last, expected).arg(ms);
    return false;
}

bool PgCluster::waitWritable(int ms, QString* error)
{
    return waitFor(
        QStringLiteral("SELECT CASE WHEN pg_is_in_recovery() THEN 'recovering' ELSE 'writable' END"),
        QStringLiteral("writable"), ms, error);
}

QString PgCluster::hostPort() const
{
    return QStringLiteral("%1:%2").arg(m_host).arg(m_port);
}

QString PgCluster::url() const
{
    return QStringLiteral("postgresql://postgres@%1/pos_test").arg(hostPort());
}

DbConfig PgCluster::ownerConfig() const
{
    DbConfig c;
    c.driver = QStringLiteral("QPSQL");
    c.host = m_host;
    c.port = m_port;
    c.name = QStringLiteral("pos_test");
    c.user = QStringLiteral("postgres");
    // The owner reads a standby too; a counter's login asks for a writable server.
    c.options = QStringLiteral("target_session_attrs=any");
    // For a schema named t1 the options read "target_session_attrs=any;options='-c
    // search_path=t1'".
    if (!m_schema.isEmpty())
        c.options += QStringLiteral(";options='-c search_path=%1'").arg(m_schema);
    return c;
}

bool PgCluster::createSchema(QString* error)
{
    m_database = std::make_unique<TestDatabase>();
    DbConfig server = ownerConfig();
    // Drops any search_path ownerConfig() added for a schema from an earlier call.
    server.options = QStringLiteral("target_session_attrs=any");
    if (!m_database->create(server, error))
        return false;
    // Recorded only on success; from here on the configurations made by this object point at the
    // new schema.
    m_schema = m_database->schemaName();
    return true;
}

bool PgCluster::startWithDemoData(const QDate& today, QString* error)
{
    if (!start(error) || !createSchema(error))
        return false;
    // Connects after createSchema(), so that ownerConfig() carries the search_path and the demo
    // data lands in the test schema.
    Session owner;
    if (!owner.connect(ownerConfig())) {
        *error = owner.lastError();
        return false;
    }
    return FillDemoData(owner, today, error);
}

DbConfig PgCluster::storeConfig(const QString& store, QString* error)
{
    // Begins as the owner's connection, which is what makes the login, and only then swaps in the
    // store's name and password.
    DbConfig c = ownerConfig();
    // A standby has the logins its primary has (made before or after the
    // standby: roles stream with everything else) and cannot make one itself.
    if (!m_standby && !EnsureTestStoreLogin(c, store, error))
        return DbConfig();
    c.user = StoreLoginName(store);
    c.password = TestStorePassword();
    // Assigned and not appended, so the owner's target_session_attrs=any is not carried over.
    c.options = m_schema.isEmpty() ? QString() : QStringLiteral("options='-c search_path=%1'").arg(m_schema);
    return c;
}

// Each call has a session of its own, so a SET or a temporary table does not last until the next
// one.
bool PgCluster::exec(const QString& sql, QString* error)
{
    Session s;
    if (!s.connect(ownerConfig())) {
        *error = s.lastError();
        return false;
    }
    QSqlQuery q(s.database());
    if (!q.exec(sql)) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

QString PgCluster::scalar(const QString& sql, QString* error)
{
    Session s;
    if (!s.connect(ownerConfig())) {
        *error = s.lastError();
        return QString();
    }
    QSqlQuery q(s.database());
    if (!q.exec(sql)) {
        *error = q.lastError().text();
        return QString();
    }
    // No row and a NULL both read as an empty string with *error untouched; only the error text
    // tells them from a failure.
    return q.next() ? q.value(0).toString() : QString();
}

bool PgCluster::terminateSessions(const QString& login, int* ended, QString* error)
{
    Session s;
    if (!s.connect(ownerConfig())) {
        *error = s.lastError();
        return false;
    }
    QSqlQuery q(s.database());
    // The filter in WHERE, the call in the select list: a qualifier the
    // planner orders itself could end every session, this one included.
    q.prepare(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = ?"));
    // Passing the owner's login would match the session running this query as well.
    q.addBindValue(login);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    int n = 0;
    // Counts the rows where the server reports that the signal was sent, so no matching session
    // gives 0 and still succeeds.
    while (q.next())
        n += q.value(0).toBool() ? 1 : 0;
    if (ended)
        *ended = n;
    return true;
}
