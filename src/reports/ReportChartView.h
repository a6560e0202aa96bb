#pragma once

#include "reports/ReportChart.h"

#include <QChartView>
#include <QImage>
#include <QRectF>
#include <QSize>

class QPainter;

namespace pos::reports {

// Draws the chart into `target` on any paint device: a screen image, a PDF
// page, a printer. The chart is laid out at screen size and scaled into the
// target, so its text keeps its proportions at any resolution. Needs a
// QApplication (Qt Charts draws through graphics widgets).
void PaintChart(QPainter& painter, const QRectF& target, const ReportChart& chart);
// The chart as a picture on white.
QImage ChartImage(const ReportChart& chart, const QSize& size = QSize(1200, 700));
// Writes ChartImage as PNG; false with the reason when the file cannot be written.
bool SaveChartPng(const ReportChart& chart, const QString& path, QString* error,
                  const QSize& size = QSize(1200, 700));
// Values as the chart's axis shows them: amounts of a million and more in
// thousands of won, with the unit added to the value caption.
struct ChartScale
{
    double divisor = 1;
    QString valueTitle;
};
ChartScale ChartScaleOf(const ReportChart& chart);

// The chart beside a report's sheet. Each inquiry hands it the builder's new
// description; an empty one leaves a blank chart under the title. Its
// accessible description reads the bars as "category: value" pairs.
class ReportChartView : public QChartView
{
    Q_OBJECT
public:
    explicit ReportChartView(QWidget* parent = nullptr);
    ~ReportChartView() override;

    void showChart(const ReportChart& chart);
    const ReportChart& shown() const { return m_shown; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ReportChart m_shown;
    int m_madeForWidth = 0;
};

} // namespace pos::reports
