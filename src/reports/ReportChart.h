#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace pos::reports {

// A bar chart a report shows beside its sheet: one bar per category, drawn
// upright (a column per category, read left to right, such as days) or lying
// (a row per category, read top to bottom, such as a ranking). Plain data, so
// builders describe it without widgets; ReportChartView draws it.
struct ReportChart
{
    enum class Orientation
    {
        Vertical,
        Horizontal
    };

    QString title;      // above the chart
    QString valueTitle; // caption of the value axis ("실판매금액")
    QStringList categories;
    QList<double> values; // one per category
    Orientation orientation = Orientation::Vertical;

    bool isEmpty() const { return categories.isEmpty(); }
    void clear()
    {
        categories.clear();
        values.clear();
    }
    void add(const QString& category, double value)
    {
        categories << category;
        values << value;
    }
};

} // namespace pos::reports
