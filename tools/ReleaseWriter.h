#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace pos::update {

// One file of a cabinet: its name inside the cabinet and its bytes, taken
// from `sourcePath` when `data` is empty.
struct CabinetEntry
{
    QString name;
    QString sourcePath;
    QByteArray data;
};

// Writes a Microsoft cabinet (MSZIP) holding the entries in order.
bool WriteCabinet(const QString& path, const QList<CabinetEntry>& entries, QString* error);

// Writes PREFIX.key (the secret key, readable by the owner only) and
// PREFIX.pub; refuses to overwrite either.
bool WriteKeyFiles(const QString& prefix, QString* error);

struct ReleaseRequest
{
    QString program;      // the program file's name, e.g. "pos"
    qint64 serial = 0;    // the release's serial, above 0 and above every earlier release's
    QStringList files;    // the files the release carries, placed under their base names
    QByteArray secretKey; // 64 bytes
    QString outFolder;
};

// Writes the whole release of `program` into the folder: NAME.CAB with every
// file at its top level, the control file NAME.UPI naming the files with
// their sizes and SHA-256 and the release's serial, and NAME.SIG with the
// Ed25519 signatures of both.
// The folder is created when missing and must hold nothing else.
bool PublishRelease(const ReleaseRequest& request, QStringList* written, QString* error);

} // namespace pos::update
