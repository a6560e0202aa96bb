/*
 * Makes short-lived certificates for TLS tests by running the openssl program. Both makers go
 * through RunOpenssl() and return a path only when their steps report success, so a caller checks
 * for an empty string and then reads *error. The private keys stay in the same folder as the
 * certificates.
 */
#include "TestTls.h"

#include <QDir>
#include <QProcess>

QString ClusterRootCert()
{
    return qEnvironmentVariable("POS_TEST_PG_CA");
}

bool RunOpenssl(const QStringList& args, QString* error, QString* output)
{
    QProcess p;
    // Puts diagnostics from standard error into the one text that serves both *error and *output.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForStarted()) {
        *error = QStringLiteral("openssl does not start: ") + p.errorString();
        return false;
    }
    p.waitForFinished(60000);
    const QString text = QString::fromUtf8(p.readAll());
    // The exit code means nothing after a crash, so the exit status is checked as well.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("openssl %1: %2").arg(args.join(QLatin1Char(' ')), text);
        return false;
    }
    if (output)
        *output = text;
    return true;
}

QString MakeRootCert(const QString& folder, const QString& fileName, const QString& commonName,
                     QString* error)
{
    const QString cert = QDir(folder).filePath(fileName);
    // The key goes beside the certificate, other.crt.key for other.crt. It is left unencrypted by
    // -nodes, as openssl would otherwise ask for a passphrase.
    if (!RunOpenssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                     "-days", "7", "-subj", "/CN=" + commonName, "-keyout", cert + ".key", "-out", cert},
                    error))
        return QString();
    return cert;
}

QString MakeImpostorRootCert(const QString& realRoot, const QString& folder, QString* error)
{
    // Fixed names, so a second call with the same folder overwrites the first pair.
    const QString key = QDir(folder).filePath(QStringLiteral("impostor.key"));
    const QString cert = QDir(folder).filePath(QStringLiteral("impostor.crt"));
    if (!RunOpenssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("EC"),
                     QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"),
                     QStringLiteral("-out"), key},
                    error))
        return QString();
    // The real root re-signed with the new key: its name and extensions stay, its key is replaced.
    if (!RunOpenssl({QStringLiteral("x509"), QStringLiteral("-in"), realRoot, QStringLiteral("-signkey"), key,
                     QStringLiteral("-days"), QStringLiteral("7"), QStringLiteral("-out"), cert},
                    error))
        return QString();
    return cert;
}
