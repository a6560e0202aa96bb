#include "reports/ReportChartView.h"

#include "reports/SheetFonts.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QLocale>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace pos::reports {

namespace {

const QColor kBar(0x3b, 0x6e, 0xa8);
const QColor kNegativeBar(0xc8, 0x32, 0x32);
// Bars carry their value as a label while there are few enough of them to read.
constexpr int kMaxLabelledBars = 16;

QFont chartFont(int pointSize, bool bold = false)
{
    QFont f(SheetFontFamily(QStringLiteral("굴림체")));
    f.setPointSize(pointSize);
    f.setBold(bold);
    return f;
}

// Columns narrower than this (in pixels of the chart's layout width) get a
// day label only every fifth column.
constexpr double kLabelledColumnWidth = 24;

// A new Qt chart of the description, laid out for about `width` pixels; the caller owns it.
QChart* makeChart(const ReportChart& d, double width)
{
    auto* chart = new QChart;
    // Axis and bar labels as amounts are written here: 1,250,000.
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QLocale::Korean, QLocale::SouthKorea));
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTheme(QChart::ChartThemeLight);
    chart->setBackgroundRoundness(0);
    chart->legend()->hide();
    chart->setTitle(d.title);
    chart->setTitleFont(chartFont(12, true));

    const ChartScale scale = ChartScaleOf(d);
    auto* set = new QBarSet(d.valueTitle);
    double low = 0;
    double high = 0;
    const qsizetype n = std::min(d.categories.size(), d.values.size());
    // Lying bars are drawn from the bottom up; a ranking reads from the top,
    // so they go in last first and the first category lands on the top row.
    const bool lying = d.orientation == ReportChart::Orientation::Horizontal;
    auto source = [lying, n](qsizetype i) { return lying ? n - 1 - i : i; };
    for (qsizetype i = 0; i < n; ++i) {
        const double v = d.values[source(i)] / scale.divisor;
        set->append(v);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // Negative bars (a day of more refunds than sales) stand out in red.
    for (qsizetype i = 0; i < n; ++i)
        if (d.values[source(i)] < 0)
            set->selectBar(static_cast<int>(i));

    QAbstractBarSeries* series = nullptr;
    if (d.orientation == ReportChart::Orientation::Horizontal)
        series = new QHorizontalBarSeries;
    else
        series = new QBarSeries;
    series->append(set);
    series->setBarWidth(0.7);
    if (n > 0 && n <= kMaxLabelledBars) {
        series->setLabelsVisible(true);
        series->setLabelsFormat(QStringLiteral("@value"));
        series->setLabelsPrecision(12);
        series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    }
    chart->addSeries(series);
    // Colours after the series joined the chart, whose theme would repaint them.
    set->setColor(kBar);
    set->setBorderColor(kBar.darker(120));
    set->setSelectedColor(kNegativeBar);

    const bool upright = d.orientation == ReportChart::Orientation::Vertical;
    QAbstractAxis* categoryAxis = nullptr;
    if (upright && n > kMaxLabelledBars) {
        // Many columns (the days of a month): the labels stand level and are
        // all shown where they fit, otherwise the first column and every
        // fifth, never cut short. They sit on the columns' positions (0, 1,
        // 2, ...), where the bars stand.
        auto* days = new QCategoryAxis;
        days->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        days->setRange(-0.5, static_cast<double>(n) - 0.5);
        days->setStartValue(-0.5);
        const bool everyColumn = width / static_cast<double>(n) >= kLabelledColumnWidth;
        for (qsizetype i = 0; i < n; ++i)
            if (everyColumn || i == 0 || (i + 1) % 5 == 0)
                days->append(d.categories[source(i)], static_cast<double>(i));
        days->setLabelsFont(chartFont(9));
        days->setGridLineVisible(false);
        categoryAxis = days;
    } else {
        auto* categories = new QBarCategoryAxis;
        for (qsizetype i = 0; i < n; ++i)
            categories->append(d.categories[source(i)]);
        categories->setLabelsFont(chartFont(n > kMaxLabelledBars ? 8 : 9));
        categoryAxis = categories;
    }
    auto* values = new QValueAxis;
    values->setLabelFormat(QStringLiteral("%.0f")); // grouped as "#,##0" by the chart's locale
    values->setLabelsFont(chartFont(9));
    values->setTitleText(scale.valueTitle);
    values->setTitleFont(chartFont(9));
    if (high <= low)
        high = low + 1;
    // Room above the highest bar for its label.
    values->setRange(low < 0 ? low * 1.1 : 0, high > 0 ? high * 1.12 : 0);
    values->applyNiceNumbers();
    chart->addAxis(categoryAxis, upright ? Qt::AlignBottom : Qt::AlignLeft);
    chart->addAxis(values, upright ? Qt::AlignLeft : Qt::AlignBottom);
    series->attachAxis(categoryAxis);
    series->attachAxis(values);
    return chart;
}

QString describe(const ReportChart& d)
{
    QStringList parts;
    const QLocale locale(QLocale::Korean);
    const qsizetype n = std::min(d.categories.size(), d.values.size());
    for (qsizetype i = 0; i < n; ++i)
        parts << QStringLiteral("%1: %2").arg(d.categories[i], locale.toString(d.values[i], 'f', 0));
    return parts.join(QStringLiteral(", "));
}

} // namespace

ChartScale ChartScaleOf(const ReportChart& chart)
{
    double largest = 0;
    for (double v : chart.values)
        largest = std::max(largest, std::abs(v));
    if (largest >= 1000000)
        return {1000, chart.valueTitle.isEmpty() ? QStringLiteral("(천원)")
                                                 : chart.valueTitle + QStringLiteral(" (천원)")};
    return {1, chart.valueTitle};
}

void PaintChart(QPainter& painter, const QRectF& target, const ReportChart& chart)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // Qt Charts draws through graphics widgets, which need a QApplication;
        // without one the chart's place keeps its title only.
        painter.save();
        painter.setFont(chartFont(12, true));
        painter.drawText(target, Qt::AlignCenter, chart.title);
        painter.restore();
        return;
    }
    // Laid out at a screen-sized box of the target's shape, then scaled into it.
    const double width = 1000;
    const double height = target.width() > 0 ? width * target.height() / target.width() : 600;
    QGraphicsScene scene;
    QChart* c = makeChart(chart, width);
    scene.addItem(c); // the scene owns the chart from here on
    c->setGeometry(QRectF(0, 0, width, height));
    scene.setSceneRect(0, 0, width, height);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, target, scene.sceneRect(), Qt::KeepAspectRatio);
    painter.restore();
}

QImage ChartImage(const ReportChart& chart, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    PaintChart(p, QRectF(QPointF(0, 0), QSizeF(size)), chart);
    p.end();
    return image;
}

bool SaveChartPng(const ReportChart& chart, const QString& path, QString* error, const QSize& size)
{
    if (!ChartImage(chart, size).save(path, "PNG")) {
        *error = QStringLiteral("파일을 쓸 수 없습니다: %1").arg(path);
        return false;
    }
    return true;
}

ReportChartView::ReportChartView(QWidget* parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("chartView"));
    setRenderHint(QPainter::Antialiasing);
    setMinimumWidth(240);
    showChart({});
}

ReportChartView::~ReportChartView() = default;

void ReportChartView::resizeEvent(QResizeEvent* event)
{
    // The day labels are chosen for the width: laid out again when it changed much.
    if (std::abs(width() - m_madeForWidth) > 40)
        showChart(m_shown);
    QChartView::resizeEvent(event);
}

void ReportChartView::showChart(const ReportChart& description)
{
    m_shown = description;
    QChart* old = chart();
    setChart(makeChart(description, width())); // the view does not free the chart it shows
    delete old;
    m_madeForWidth = width();
    setAccessibleName(description.title.isEmpty() ? QStringLiteral("차트") : description.title);
    setAccessibleDescription(describe(description));
}

} // namespace pos::reports
