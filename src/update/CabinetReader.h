#pragma once

#include <QString>
#include <QStringList>

namespace pos::update {

// Unpacks every file of a cabinet into `folder`. Only plain files at the top
// level are accepted: an entry with a folder part, an absolute path, "..", a
// link or a device, or a name that occurs twice, makes the whole cabinet
// count as damaged. Files are created new; nothing outside `folder` is
// touched. On failure returns false with the reason in *error and leaves
// whatever was written in `folder` for the caller to remove.
bool UnpackCabinet(const QString& cabinetPath, const QString& folder, QStringList* names, QString* error);

// True for a name that may be unpacked: not empty, no folder separators,
// not "." or "..", no control characters.
bool IsPlainFileName(const QString& name);

} // namespace pos::update
