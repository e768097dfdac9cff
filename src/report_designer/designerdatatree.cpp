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
    const qsizetype colon = field.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && colon + 1 < field.size()) {
        bool number = false;
        field.mid(colon + 1).toInt(&number);
        if (number)
            return true;
    }
    return field == QLatin1String("rn") || field == QLatin1String("m");
}

} // namespace

QString fieldCaption(const QString &field)
{
    static const QHash<QString, const char *> captions = {
        {QStringLiteral("Id"), QT_TR_NOOP("Record number")},
        {QStringLiteral("Nazev"), QT_TR_NOOP("Name")},
        {QStringLiteral("Typ"), QT_TR_NOOP("Type")},
        {QStringLiteral("Vyrobce"), QT_TR_NOOP("Manufacturer")},
        {QStringLiteral("KodRFID"), QT_TR_NOOP("RFID code")},
        {QStringLiteral("CarovyKod"), QT_TR_NOOP("Bar code")},
        {QStringLiteral("InventarniCislo"), QT_TR_NOOP("Inventory number")},
        {QStringLiteral("VyrobniCislo"), QT_TR_NOOP("Serial number")},
        {QStringLiteral("Budova"), QT_TR_NOOP("Building")},
        {QStringLiteral("Mistnost"), QT_TR_NOOP("Room")},
        {QStringLiteral("HmotnaOdpoved"), QT_TR_NOOP("Material responsibility")},
        {QStringLiteral("RokVyroby"), QT_TR_NOOP("Year of manufacture")},
        {QStringLiteral("JmenNapeti"), QT_TR_NOOP("Rated voltage")},
        {QStringLiteral("JmenProud"), QT_TR_NOOP("Rated current")},
        {QStringLiteral("JmenPrikon"), QT_TR_NOOP("Rated power input")},
        {QStringLiteral("DelkaSitPrivodu"), QT_TR_NOOP("Mains cord length")},
        {QStringLiteral("SkupPouz"), QT_TR_NOOP("Group of use")},
        {QStringLiteral("TridaOchrany"), QT_TR_NOOP("Protection class")},
        {QStringLiteral("TypNepripevSpotreb"), QT_TR_NOOP("Kind of non-fixed appliance")},
        {QStringLiteral("Sestava"), QT_TR_NOOP("Set")},
        {QStringLiteral("Poznamka"), QT_TR_NOOP("Note")},
        {QStringLiteral("Spotrebic_id"), QT_TR_NOOP("Appliance number")},
        {QStringLiteral("TypUkonu"), QT_TR_NOOP("Kind of action")},
        {QStringLiteral("Prohlidka"), QT_TR_NOOP("Visual inspection")},
        {QStringLiteral("PznKProhlidce"), QT_TR_NOOP("Note on the visual inspection")},
        {QStringLiteral("IzOdpor"), QT_TR_NOOP("Insulation resistance")},
        {QStringLiteral("OdporOchrVodice"), QT_TR_NOOP("Protective conductor resistance")},
        {QStringLiteral("DotykProud"), QT_TR_NOOP("Touch current")},
        {QStringLiteral("RozdilProud"), QT_TR_NOOP("Differential current")},
        {QStringLiteral("NahradUnikProud"), QT_TR_NOOP("Alternative leakage current")},
        {QStringLiteral("Datum"), QT_TR_NOOP("Date")},
        {QStringLiteral("DatumPristi"), QT_TR_NOOP("Date of the next inspection")},
        {QStringLiteral("ZkouskaChodu"), QT_TR_NOOP("Function test")},
        {QStringLiteral("PznZkouskaChodu"), QT_TR_NOOP("Note on the function test")},
        {QStringLiteral("RevTechnik"), QT_TR_NOOP("Inspection technician")},
        {QStringLiteral("MerPristroj"), QT_TR_NOOP("Measuring instrument")},
        {QStringLiteral("MerPristroj2"), QT_TR_NOOP("Measuring instrument 2")},
        {QStringLiteral("CelkoveHodnoceni"), QT_TR_NOOP("Overall verdict")},
    };
    const char *caption = captions.value(field);
    return caption ? report::tr(caption) : field;
}

DesignerDataTree::DesignerDataTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("DataTree"));
    setColumnCount(2);
    setHeaderLabels({report::tr("Name"), report::tr("Expression")});
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setRootIsDecorated(true);
}

void DesignerDataTree::setNames(const DesignerNames &names)
{
    // Filled anew only when the names differ, so that a change on the canvas keeps the tree
    // where the user scrolled it.
    if (m_filled && names.fields == m_fields && names.variables == m_variables)
        return;
    m_filled = true;
    m_fields = names.fields;
    m_variables = names.variables;
    clear();
    const auto group = [this](const QString &name, const QString &text) {
        auto *item = new QTreeWidgetItem(this, {text});
        item->setData(0, Qt::UserRole, name);
        item->setFlags(Qt::ItemIsEnabled);
        item->setExpanded(true);
        return item;
    };
    const auto leaf
        = [](QTreeWidgetItem *parent, const QString &caption, const QString &expression) {
              auto *item = new QTreeWidgetItem(parent, {caption, expression});
              item->setData(0, ExpressionRole, expression);
              item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
              return item;
          };
    for (const QString &source : DesignerNames::dataSources()) {
        if (!names.fields.contains(source))
            continue;
        QTreeWidgetItem *top = group(source, source);
        for (const QString &field : names.fields.value(source)) {
            if (isInternalColumn(field))
                continue;
            leaf(top, fieldCaption(field), QStringLiteral("[%1.\"%2\"]").arg(source, field));
        }
    }
    QTreeWidgetItem *variables = group(QStringLiteral("Variables"), report::tr("Variables"));
    for (const QString &name : names.variables)
        leaf(variables, name, QStringLiteral("[%1]").arg(name));
    QTreeWidgetItem *system = group(QStringLiteral("System"), report::tr("System values"));
    for (const QString &name : systemValueNames())
        leaf(system, name, QStringLiteral("[%1]").arg(name));
    resizeColumnToContents(0);
}

QStringList DesignerDataTree::mimeTypes() const
{
    return {QLatin1String(ExpressionMimeType), QStringLiteral("text/plain")};
}

QMimeData *DesignerDataTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    if (items.isEmpty() || items.first()->data(0, ExpressionRole).toString().isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(QLatin1String(ExpressionMimeType),
                  items.first()->data(0, ExpressionRole).toString().toUtf8());
    data->setText(items.first()->text(0));
    return data;
}

} // namespace report
