#pragma once

#include <QString>
#include <QStringList>

// TLS on the tests' PostgreSQL server. scripts/pg.sh starts the throwaway
// cluster with a server certificate from a root certificate made for it alone;
// ./test names that root certificate in POS_TEST_PG_CA.

// The server's root certificate, or empty when the tests have none.
QString ClusterRootCert();

// Runs openssl with `args`; false with its output in *error when it fails.
bool RunOpenssl(const QStringList& args, QString* error, QString* output = nullptr);

// Writes into `folder` a new self-signed root certificate named `commonName`
// (file name `fileName`). Returns its path, or empty with *error.
QString MakeRootCert(const QString& folder, const QString& fileName, const QString& commonName,
                     QString* error);

// Writes into `folder` a self-signed root certificate with the same name and
// extensions as `realRoot` but a key of its own, so only the signature tells
// the two apart. Returns its path, or empty with *error.
QString MakeImpostorRootCert(const QString& realRoot, const QString& folder, QString* error);
