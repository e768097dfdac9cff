#include "designerdatatree.h"

#include "dataset/memtable.h"
#include "designercanvas.h"
#include "report_engine/expression.h"
#include "report_engine/report.h"
#include "report_engine/translations.h"

#include <QMimeData>

namespace report {

namespace {

const QStringList DataSources = {QStringLiteral("frxDBDataset1"), QStringLiteral("frxDBDataset2")};

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Reads a quoted text from `pos` (at the opening quote), a doubled quote standing for one.
QString readQuoted(const QString &text, qsizetype &pos)
{
    const QChar quote = text[pos++];
    QString out;
    while (pos < text.size()) {
        if (text[pos] == quote) {
            if (pos + 1 < text.size() && text[pos + 1] == quote) {
                out += quote;
                pos += 2;
                continue;
            }
            ++pos;
            break;
        }
        out += text[pos++];
    }
    return out;
}

QString readName(const QString &text, qsizetype &pos)
{
    const qsizetype start = pos;
    while (pos < text.size() && isNameChar(text[pos]))
        ++pos;
    if (pos < text.size() && text[pos] == QLatin1Char('#'))
        ++pos;
    return text.mid(start, pos - start);
}

void skipSpace(const QString &text, qsizetype &pos)
{
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
}

bool containsName(const QStringList &list, const QString &name)
{
    return list.contains(name, Qt::CaseInsensitive);
}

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

DesignerNames DesignerNames::fromReport(const Report &report)
{
    DesignerNames names;
    for (const QString &source : DataSources) {
        const dataset::MemTable *table = report.datasets().value(source);
        if (!table)
            continue;
        QStringList fields;
        for (const dataset::FieldDef &def : table->fields())
            fields << def.name;
        names.fields.insert(source, fields);
    }
    for (const auto &[name, value] : report.variables())
        names.variables << name;
    return names;
}

const QStringList &DesignerNames::systemValues()
{
    static const QStringList values
        = {QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Page#"),
           QStringLiteral("TotalPages#"), QStringLiteral("Line#")};
    return values;
}

bool DesignerNames::hasField(const QString &source, const QString &name) const
{
    const auto it = fields.constFind(source);
    return it != fields.constEnd() && containsName(*it, name);
}

bool DesignerNames::hasVariable(const QString &name) const
{
    return containsName(variables, name) || containsName(systemValues(), name);
}

QString DesignerNames::checkExpression(const QString &expression) const
{
    const Expression parsed = Expression::parse(expression);
    if (!parsed.isValid())
        return parsed.error();
    const auto unknownField = [](const QString &source, const QString &field) {
        return QStringLiteral("Neznámé pole %1.\"%2\".").arg(source, field);
    };
    const auto unknownVariable
        = [](const QString &name) { return QStringLiteral("Neznámá proměnná %1.").arg(name); };
    // The parser accepted it, so a plain scan finds its names: fields, variables and the band a
    // aggregate names; "<" opens a reference only where an operand is expected.
    const QString &text = expression;
    bool operand = true;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const QChar c = text[pos];
        if (c.isSpace()) {
            ++pos;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            readQuoted(text, pos);
            operand = false;
        } else if (c.isDigit()) {
            while (pos < text.size() && (text[pos].isDigit() || text[pos] == QLatin1Char('.')))
                ++pos;
            operand = false;
        } else if (c == QLatin1Char('<') && operand) {
            ++pos;
            skipSpace(text, pos);
            const qsizetype nameStart = pos;
            const QString first = readName(text, pos);
            skipSpace(text, pos);
            if (pos < text.size() && text[pos] == QLatin1Char('.')) {
                ++pos;
                skipSpace(text, pos);
                const QString field = pos < text.size() && text[pos] == QLatin1Char('"')
                    ? readQuoted(text, pos)
                    : readName(text, pos);
                if (!hasField(first, field))
                    return unknownField(first, field);
                const qsizetype close = text.indexOf(QLatin1Char('>'), pos);
                pos = close < 0 ? text.size() : close + 1;
            } else {
                const qsizetype close = text.indexOf(QLatin1Char('>'), nameStart);
                const QString name
                    = text.mid(nameStart, (close < 0 ? text.size() : close) - nameStart).trimmed();
                if (!hasVariable(name))
                    return unknownVariable(name);
                pos = close < 0 ? text.size() : close + 1;
            }
            operand = false;
        } else if (isNameStart(c)) {
            const QString name = readName(text, pos);
            qsizetype next = pos;
            skipSpace(text, next);
            const QChar after = next < text.size() ? text[next] : QChar();
            if (after == QLatin1Char('.')) {
                pos = next + 1;
                skipSpace(text, pos);
                const QString field = pos < text.size() && text[pos] == QLatin1Char('"')
                    ? readQuoted(text, pos)
                    : readName(text, pos);
                if (!hasField(name, field))
                    return unknownField(name, field);
                operand = false;
            } else if (after == QLatin1Char('(')) {
                operand = true; // a function
            } else if (name.compare(QLatin1String("and"), Qt::CaseInsensitive) == 0
                       || name.compare(QLatin1String("or"), Qt::CaseInsensitive) == 0
                       || name.compare(QLatin1String("not"), Qt::CaseInsensitive) == 0) {
                operand = true;
            } else {
                if (name.compare(QLatin1String("true"), Qt::CaseInsensitive) != 0
                    && name.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0
                    && !hasVariable(name) && !containsName(bands, name))
                    return unknownVariable(name);
                operand = false;
            }
        } else {
            operand = c != QLatin1Char(')');
            ++pos;
        }
    }
    return {};
}

QString DesignerNames::checkText(const QString &text) const
{
    qsizetype pos = 0;
    while (true) {
        const qsizetype open = text.indexOf(QLatin1Char('['), pos);
        if (open < 0)
            return {};
        // A "]" inside quotes does not close the part; an unclosed "[" is plain text.
        qsizetype i = open + 1;
        QChar quote;
        while (i < text.size()) {
            const QChar c = text[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (c == QLatin1Char(']')) {
                break;
            }
            ++i;
        }
        if (i >= text.size())
            return {};
        const QString part = text.mid(open + 1, i - open - 1);
        if (!part.isEmpty()) {
            const QString problem = checkExpression(part);
            if (!problem.isEmpty())
                return QStringLiteral("[%1]: %2").arg(part, problem);
        }
        pos = i + 1;
    }
}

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
    for (const QString &source : DataSources) {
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
    for (const QString &name : DesignerNames::systemValues())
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
