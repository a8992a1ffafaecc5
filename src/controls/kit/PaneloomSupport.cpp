#include "controls/kit/PaneloomSupport.h"

#include "core/Localized.h"
#include "platform/DockTile.h"
#include "platform/NamedFunctions.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QStackedWidget>
#include <QStyle>
#include <QWidget>
#include <memory>
#include <stdexcept>

namespace {

const QString kCarbon = QStringLiteral("Carbon");

// Theme metrics the kit reads, with the values of the classic theme the kit's
// layouts were made for.
struct ThemeMetric {
    int selector;
    int value;
};
constexpr ThemeMetric kThemeMetrics[] = {
    {2, 18},   // check box height
    {3, 18},   // radio button height
    {10, 22},  // large tab height
    {15, 19},  // small tab height
    {17, 22},  // little arrows height
    {18, 20},  // round button size
    {19, 20},  // push button height
    {20, 17},  // list header height
    {21, 16},  // small check box height
    {23, 20},  // small little arrows height
    {25, 13},  // disclosure triangle height
    {27, 22},  // little arrows height (increment)
    {30, 20},  // pop-up button height
    {31, 17},  // small pop-up button height
    {35, 17},  // small push button height
    {36, 15},  // small radio button height
    {37, 12},  // relevance indicator height
    {40, 25},  // large round button size
    {43, 16},  // small slider thumb
    {50, 18},  // check box width
    {51, 14},  // small check box width
    {52, 18},  // radio button width
    {53, 14},  // small radio button width
    {86, 18},  // small increment arrows height
    {88, 12},  // mini check box height
    {89, 10},  // mini check box width
    {90, 15},  // mini little arrows height
    {93, 12},  // mini slider thumb
    {96, 15},  // mini pop-up button height
    {98, 15},  // mini push button height
    {99, 12},  // mini radio button height
    {100, 10}, // mini radio button width
    {103, 16}, // mini tab height
    {131, 20}, // slider thumb
    {136, 24}, // textured button height
    {139, 22}, // recessed button height
    {140, 18}, // small recessed button height
};

PaneloomSupport::VersionQuery g_versionQuery;
int g_systemVersion = 0;

// The open drawing contexts: number → the painter they were begun on.
std::unique_ptr<QHash<qintptr, QPainter *>> g_contexts;
qintptr g_nextContext = 0;

bool defaultVersionQuery(int &version)
{
    // The kit draws the current look of the theme everywhere here.
    version = 0x1050;
    return true;
}

} // namespace

CaptionMetrics CaptionMetrics::fromFont(const QFontMetrics &fm)
{
    CaptionMetrics m;
    m.width = [fm](const QString &text) { return fm.horizontalAdvance(text); };
    m.height = fm.height();
    m.ascent = fm.ascent();
    return m;
}

namespace PaneloomSupport {

bool Displayable(const QWidget *control)
{
    // The control's own Visible: hidden on purpose, not merely not shown yet.
    if (!control || (control->isHidden() && control->testAttribute(Qt::WA_WState_ExplicitShowHide)))
        return false;
    // Only the immediate parent is looked at: a page of a tab or page panel.
    const QWidget *parent = control->parentWidget();
    if (!parent)
        return true;
    if (auto *panel = qobject_cast<const QStackedWidget *>(parent->parentWidget()))
        return panel->currentWidget() == parent;
    return true;
}

int EnabledStatus(const QWidget *control)
{
    return control && control->isEnabled() && control->isActiveWindow() ? pnlThemeState::Active
                                                                        : pnlThemeState::Inactive;
}

QString CurrentVisualTheme(bool)
{
    NamedFunctions::require(kCarbon, QStringLiteral("CopyThemeIdentifier"));
    QStyle *style = QApplication::style();
    return style ? style->name() : QString();
}

bool isUsingVisualTheme()
{
    if (CurrentVisualTheme(false).compare(QStringLiteral("com.microsoft.theme.none"), Qt::CaseInsensitive) == 0)
        return false;
    if (CurrentVisualTheme(false).compare(kThemeVisualStyleError(), Qt::CaseInsensitive) == 0)
        return false;
    return true;
}

bool isLeopardOrHigher()
{
    if (g_systemVersion == 0) {
        int version = 0;
        const bool ok = g_versionQuery ? g_versionQuery(version) : defaultVersionQuery(version);
        g_systemVersion = ok ? version : 0;
    }
    return g_systemVersion >= 0x1050;
}

int SystemVersion()
{
    return g_systemVersion;
}

void setVersionQuery(VersionQuery query)
{
    g_versionQuery = std::move(query);
    g_systemVersion = 0;
}

qintptr CreateCGContext(QPainter *g, bool flip)
{
    if (!g || !g->isActive() || !g->device())
        return 0;
    g->save();
    if (!flip) {
        // The theme's own coordinates: origin at the bottom-left, y upwards.
        g->translate(0, g->device()->height());
        g->scale(1.0, -1.0);
    }
    if (!g_contexts)
        g_contexts = std::make_unique<QHash<qintptr, QPainter *>>();
    const qintptr context = ++g_nextContext;
    g_contexts->insert(context, g);
    return context;
}

void ReleaseQDCGRef(qintptr context)
{
    if (context == 0 || !g_contexts)
        return;
    auto it = g_contexts->find(context);
    if (it == g_contexts->end())
        throw std::out_of_range("key not found: drawing context " + std::to_string(context));
    QPainter *painter = it.value();
    g_contexts->erase(it);
    painter->restore();
}

QPainter *contextPainter(qintptr context)
{
    return g_contexts ? g_contexts->value(context, nullptr) : nullptr;
}

int openContextCount()
{
    return g_contexts ? int(g_contexts->size()) : -1;
}

QWidget *getGraphics(const QWidget *control)
{
    return control ? control->window() : nullptr;
}

QRectF getBounds(const QWidget *control)
{
    const QWidget *window = control->window();
    const QPoint topLeft = control == window ? QPoint(0, 0) : control->mapTo(window, QPoint(0, 0));
    return QRectF(topLeft, QSizeF(control->width(), control->height()));
}

QPointF getScreenXY(const QWidget *control)
{
    return QPointF(control->mapToGlobal(QPoint(0, 0)));
}

int FixedSize(int metric, QWidget *, const QString &, int)
{
    NamedFunctions::require(kCarbon, QStringLiteral("GetThemeMetric"));
    for (const ThemeMetric &m : kThemeMetrics)
        if (m.selector == metric)
            return m.value;
    return 0;
}

void DockTileReset()
{
    NamedFunctions::require(kCarbon, QStringLiteral("RestoreApplicationDockTileImage"));
    DockTile::ResetIcon();
}

QString kThemeVisualStyleError()
{
    return Localized("PaneloomSupport.kThemeVisualStyleError", QStringLiteral("Unable to retreive Visual Style Name"));
}

} // namespace PaneloomSupport
