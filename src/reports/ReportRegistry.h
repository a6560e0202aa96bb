#pragma once

#include "reports/ReportBuilder.h"

#include <QString>

#include <memory>
#include <span>

namespace pos::reports {

// Every report that runs without a display, by its screen id.
struct ReportEntry
{
    const char* id;    // "POS2010R"
    const char* title; // the screen's caption
    ReportDateKind dateKind;
    std::unique_ptr<ReportBuilder> (*make)();
    // What --option and --choose take, for `--help`; null when nothing.
    const char* help = nullptr;
};

std::span<const ReportEntry> Reports();
// The entry of a report id (letters compared without regard to case), or null.
const ReportEntry* FindReport(const QString& id);

} // namespace pos::reports
