/*
 * Fills a two-column tree with the bound data sources' fields, the report variables and the system
 * values, and turns a dragged leaf into drag data for the canvas. setNames builds group rows,
 * which are enabled but neither selectable nor draggable, and leaf rows that carry their
 * expression under ExpressionRole. mimeData reads that role back, so only leaves can start a drag.
 * The tree keeps the names it was last filled from and rebuilds only when they change.
 */
#include "designerdatatree.h"

#include "designercanvas.h"
#include "report_engine/expression.h"
#include "report_engine/translations.h"

#include <QMimeData>

namespace report {

namespace {

// Columns the register's queries make for themselves: a repeated name numbered by SQLite
// ("Id:1", the measurement's own Id beside the appliance's) and the row number of the latest
// measurement. Expressions may still name them; the tree does not offer them.
bool isInternalColumn(const QString &field)
{
    // The last colon is used, so "Id:1" splits at index 2. A colon at position 0, or one at the
    // very end, leaves no suffix to test.
    const qsizetype colon = field.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && colon + 1 < field.size()) {
        bool number = false;
        // toInt reports through `number` whether the suffix is an integer. "Id:x" fails here and
        // falls through to the name test below.
        field.mid(colon + 1).toInt(&number);
        if (number)
            return true;
    }
    // This is an exact, case-sensitive match: "RN" or "M" are offered like any other column.
    return field == QLatin1String("rn") || field == QLatin1String("m");
}

} // namespace

// Looks a column up by its exact register name. An unknown name comes back unchanged, so a column
// without an entry still shows under its raw name.
QString fieldCaption(const QString &field)
{
    // The table is built on the first call as a function-local static and is shared by every later
    // call.
    static const QHash<QString, QString> captions = {
        {QStringLiteral("Id"), QStringLiteral("Číslo záznamu")},
        {QStringLiteral("Nazev"), QStringLiteral("Název")},
        {QStringLiteral("Typ"), QStringLiteral("Typ")},
        {QStringLiteral("Vyrobce"), QStringLiteral("Výrobce")},
        {QStringLiteral("KodRFID"), QStringLiteral("Kód RFID")},
        {QStringLiteral("CarovyKod"), QStringLiteral("Čárový kód")},
        {QStringLiteral("InventarniCislo"), QStringLiteral("Inventární číslo")},
        {QStringLiteral("VyrobniCislo"), QStringLiteral("Výrobní číslo")},
        {QStringLiteral("Budova"), QStringLiteral("Budova")},
        {QStringLiteral("Mistnost"), QStringLiteral("Místnost")},
        {QStringLiteral("HmotnaOdpoved"), QStringLiteral("Hmotná odpovědnost")},
        {QStringLiteral("RokVyroby"), QStringLiteral("Rok výroby")},
        {QStringLiteral("JmenNapeti"), QStringLiteral("Jmenovité napětí")},
        {QStringLiteral("JmenProud"), QStringLiteral("Jmenovitý proud")},
        {QStringLiteral("JmenPrikon"), QStringLiteral("Jmenovitý příkon")},
        {QStringLiteral("DelkaSitPrivodu"), QStringLiteral("Délka síťového přívodu")},
        {QStringLiteral("SkupPouz"), QStringLiteral("Skupina používání")},
        {QStringLiteral("TridaOchrany"), QStringLiteral("Třída ochrany")},
        {QStringLiteral("TypNepripevSpotreb"), QStringLiteral("Typ nepřipevněného spotřebiče")},
        {QStringLiteral("Sestava"), QStringLiteral("Sestava")},
        {QStringLiteral("Poznamka"), QStringLiteral("Poznámka")},
        {QStringLiteral("Spotrebic_id"), QStringLiteral("Číslo spotřebiče")},
        {QStringLiteral("TypUkonu"), QStringLiteral("Typ úkonu")},
        {QStringLiteral("Prohlidka"), QStringLiteral("Prohlídka")},
        {QStringLiteral("PznKProhlidce"), QStringLiteral("Poznámka k prohlídce")},
        {QStringLiteral("IzOdpor"), QStringLiteral("Izolační odpor")},
        {QStringLiteral("OdporOchrVodice"), QStringLiteral("Odpor ochranného vodiče")},
        {QStringLiteral("DotykProud"), QStringLiteral("Dotykový proud")},
        {QStringLiteral("RozdilProud"), QStringLiteral("Rozdílový proud")},
        {QStringLiteral("NahradUnikProud"), QStringLiteral("Náhradní unikající proud")},
        {QStringLiteral("Datum"), QStringLiteral("Datum")},
        {QStringLiteral("DatumPristi"), QStringLiteral("Datum příští revize")},
        {QStringLiteral("ZkouskaChodu"), QStringLiteral("Zkouška chodu")},
        {QStringLiteral("PznZkouskaChodu"), QStringLiteral("Poznámka ke zkoušce chodu")},
        {QStringLiteral("RevTechnik"), QStringLiteral("Revizní technik")},
        {QStringLiteral("MerPristroj"), QStringLiteral("Měřicí přístroj")},
        {QStringLiteral("MerPristroj2"), QStringLiteral("Měřicí přístroj 2")},
        {QStringLiteral("CelkoveHodnoceni"), QStringLiteral("Celkové hodnocení")},
    };
    return captions.value(field, field);
}

DesignerDataTree::DesignerDataTree(QWidget *parent) : QTreeWidget(parent)
{
    // findChild can locate the tree by this name.
    setObjectName(QStringLiteral("DataTree"));
    setColumnCount(2);
    setHeaderLabels({report::tr("Name"), report::tr("Expression")});
    setDragEnabled(true);
    // DragOnly lets items be dragged out, but nothing is accepted as a drop onto the tree.
    setDragDropMode(QAbstractItemView::DragOnly);
    // With single selection mimeData normally gets one item; it reads only the first in any case.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setRootIsDecorated(true);
}

void DesignerDataTree::setNames(const DesignerNames &names)
{
    // Filled anew only when the names differ, so that a change on the canvas keeps the tree
    // where the user scrolled it.
    if (m_filled && names.fields == m_fields && names.variables == m_variables)
        return;
    // The tree is marked filled before clearing, so the very first call always fills it, even with
    // empty names. Bands are not compared, so a change that touches only bands keeps the tree as
    // it is.
    m_filled = true;
    m_fields = names.fields;
    m_variables = names.variables;
    clear();
    // Group rows keep their untranslated key in Qt::UserRole and are only enabled. They cannot be
    // selected or dragged, and they carry no ExpressionRole, so mimeData would refuse them anyway.
    const auto group = [this](const QString &name, const QString &text) {
        auto *item = new QTreeWidgetItem(this, {text});
        item->setData(0, Qt::UserRole, name);
        item->setFlags(Qt::ItemIsEnabled);
        item->setExpanded(true);
        return item;
    };
    // A leaf shows its caption in column 0 and its expression in column 1, and stores the
    // expression under ExpressionRole for the drag.
    const auto leaf
        = [](QTreeWidgetItem *parent, const QString &caption, const QString &expression) {
              auto *item = new QTreeWidgetItem(parent, {caption, expression});
              item->setData(0, ExpressionRole, expression);
              item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
              return item;
          };
    // Sources follow the dataSources() order, not the hash order. A source missing from
    // names.fields gets no group at all, while the Variables and System groups are always added,
    // even when empty.
    for (const QString &source : DesignerNames::dataSources()) {
        if (!names.fields.contains(source))
            continue;
        QTreeWidgetItem *top = group(source, source);
        for (const QString &field : names.fields.value(source)) {
            if (isInternalColumn(field))
                continue;
            // The field name is quoted inside the brackets and the source is not, as in the
            // header's example. The caption comes from fieldCaption, falling back to the raw name.
            leaf(top, fieldCaption(field), QStringLiteral("[%1.\"%2\"]").arg(source, field));
        }
    }
    QTreeWidgetItem *variables = group(QStringLiteral("Variables"), report::tr("Variables"));
    for (const QString &name : names.variables)
        leaf(variables, name, QStringLiteral("[%1]").arg(name));
    QTreeWidgetItem *system = group(QStringLiteral("System"), report::tr("System values"));
    for (const QString &name : systemValueNames())
        leaf(system, name, QStringLiteral("[%1]").arg(name));
    // Only the caption column is fitted; the expression column keeps its width.
    resizeColumnToContents(0);
}

QStringList DesignerDataTree::mimeTypes() const
{
    // The expression type comes first; text/plain is filled from the caption in mimeData.
    return {QLatin1String(ExpressionMimeType), QStringLiteral("text/plain")};
}

QMimeData *DesignerDataTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    // Returning null means no drag: either the list is empty or the first item is a group row,
    // which has no ExpressionRole.
    if (items.isEmpty() || items.first()->data(0, ExpressionRole).toString().isEmpty())
        return nullptr;
    // The caller, Qt's drag machinery, takes ownership of the returned QMimeData.
    auto *data = new QMimeData;
    data->setData(QLatin1String(ExpressionMimeType),
                  items.first()->data(0, ExpressionRole).toString().toUtf8());
    // The text is the caption from column 0, not the expression, so a plain-text target receives
    // the readable name.
    data->setText(items.first()->text(0));
    return data;
}

} // namespace report
