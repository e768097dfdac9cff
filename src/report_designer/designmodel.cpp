/*
 * Holds a report template as an XML tree and edits it for the designer. Each edit first copies the
 * whole tree as `before`, then changes `root` in place through Private's lookups, and finally
 * calls commit(), which pushes a Command holding the trees before and after onto a QUndoStack.
 * Undo and redo therefore just put a whole tree back and emit changed(). Bands are the band
 * elements of the first page element, and objects are the object elements inside a band; both are
 * addressed by their position among siblings of their own kind, so an ObjectRef goes stale once
 * siblings are inserted or removed. The white-space text before an element travels with it,
 * numbers are written rounded to two decimals and only when their value changes, and new names
 * avoid every name already used in the pages.
 */
#include "designmodel.h"

#include "objectproperties.h"

#include "report_engine/report.h"
#include "report_engine/translations.h"
#include "utilities/safefilewriter.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUndoCommand>
#include <QUndoStack>
#include <algorithm>
#include <cmath>
#include <functional>

namespace report {

namespace {

// Element names the model looks for: the first `page` child of the root is the only page edited,
// and `band` children of that page are the bands.
const QString PageTag = QStringLiteral("page");
const QString BandTag = QStringLiteral("band");
// The element that wraps copied objects on the clipboard.
const QString ClipboardTag = QStringLiteral("reportObjects");
// Objects copied from a template cannot be bigger than a template may be.
constexpr qsizetype MaxClipboardBytes = MaxTemplateBytes;

// Known kinds are those objectKindInfo has an entry for; addObject refuses any other element name.
bool isObjectKind(const QString &name)
{
    return objectKindInfo(name) != nullptr;
}

// Prefix for generated names; uniqueName appends a counter to it, so an unknown kind becomes
// Object1, Object2 and so on.
QString namePrefix(const QString &kind)
{
    const ObjectKindInfo *info = objectKindInfo(kind);
    return info ? QLatin1String(info->namePrefix) : QStringLiteral("Object");
}

// Used as the test for childIndices, so object positions count only object elements and skip text,
// bands and anything else.
bool isObject(const XmlNode &node)
{
    return isObjectElement(node);
}

bool isBand(const XmlNode &node)
{
    return node.type == XmlNode::Type::Element && node.name == BandTag;
}

// Text made only of white space, i.e. the line breaks and indentation between elements; the
// helpers below treat the blank just before an element as belonging to it.
bool isBlank(const XmlNode &node)
{
    return node.type == XmlNode::Type::Text && node.text.trimmed().isEmpty();
}

// Positions among `parent.children` of the children that pass `test`.
template<typename Test> QList<int> childIndices(const XmlNode &parent, Test test)
{
    QList<int> result;
    for (int i = 0; i < parent.children.size(); ++i) {
        if (test(parent.children.at(i)))
            result.append(i);
    }
    return result;
}

// Returns -1 when the parent has no element children, which appendElement takes as an empty
// parent.
int lastElementIndex(const XmlNode &parent)
{
    for (int i = int(parent.children.size()) - 1; i >= 0; --i) {
        if (parent.children.at(i).type == XmlNode::Type::Element)
            return i;
    }
    return -1;
}

XmlNode blankText(const QString &text)
{
    XmlNode node;
    node.type = XmlNode::Type::Text;
    node.text = text;
    return node;
}

// New elements take the indentation of their neighbours, so that a saved template stays as
// readable as it was written by hand. Returns the new element's position.
int insertBefore(XmlNode &parent, int index, XmlNode node)
{
    // Example: children [blank, A, end] with index 1 become [blank, node, copy of blank, A, end],
    // so both the new node and A keep the same indentation.
    parent.children.insert(index, std::move(node));
    if (index > 0 && isBlank(parent.children.at(index - 1)))
        parent.children.insert(index + 1, parent.children.at(index - 1));
    return index;
}

// `index` is the position of an existing element. Example: [blank, A, end] with index 1 become
// [blank, A, copy of blank, node, end] and 3 is returned; an element at position 0 has no blank to
// copy, so the node follows it directly.
int insertAfter(XmlNode &parent, int index, XmlNode node)
{
    int at = index + 1;
    if (index > 0 && isBlank(parent.children.at(index - 1)))
        parent.children.insert(at++, parent.children.at(index - 1));
    parent.children.insert(at, std::move(node));
    return at;
}

// Appends after the last element; `parentIndent` (the white space before the parent) indents
// the first child of an empty parent.
int appendElement(XmlNode &parent, XmlNode node, const QString &parentIndent)
{
    // With an element present, the node goes right after the last one and inherits its
    // indentation.
    const int last = lastElementIndex(parent);
    if (last >= 0)
        return insertAfter(parent, last, std::move(node));
    // True also for no children at all; non-blank text with no elements falls through to the plain
    // append below.
    const bool empty = std::all_of(parent.children.cbegin(), parent.children.cend(),
                                   [](const XmlNode &c) { return isBlank(c); });
    const int newline = int(parentIndent.lastIndexOf(QLatin1Char('\n')));
    // Example: parentIndent "\n    " gives indent "\n    ", and the children become "\n      ",
    // node, "\n    ", so the node sits at index 1, two spaces deeper than its parent.
    if (empty && newline >= 0) {
        const QString indent = parentIndent.mid(newline);
        parent.children.clear();
        parent.children.append(blankText(indent + QStringLiteral("  ")));
        parent.children.append(std::move(node));
        parent.children.append(blankText(indent));
        return 1;
    }
    parent.children.append(std::move(node));
    return int(parent.children.size()) - 1;
}

// Removes an element with the white space that indents it.
XmlNode takeAt(XmlNode &parent, int index)
{
    // The blank before the element goes too, so positions after `index` shift by two; callers
    // recompute their indices after a take.
    XmlNode node = parent.children.takeAt(index);
    if (index > 0 && isBlank(parent.children.at(index - 1)))
        parent.children.removeAt(index - 1);
    return node;
}

// The blank text just before the element at `index`, or an empty string; appendElement only uses
// the part after its last newline.
QString indentBefore(const XmlNode &parent, int index)
{
    return index > 0 && isBlank(parent.children.at(index - 1)) ? parent.children.at(index - 1).text
                                                               : QString();
}

bool sameText(const QString &a, const QString &b)
{
    // Strings that still share their data are matched by pointer without reading the characters,
    // which keeps comparing two mostly shared trees cheap.
    return (a.size() == b.size() && a.constData() == b.constData()) || a == b;
}

bool sameNode(const XmlNode &a, const XmlNode &b);

bool sameChildren(const QList<XmlNode> &a, const QList<XmlNode> &b)
{
    // Different lengths settle it before any child is read.
    if (a.size() != b.size())
        return false;
    if (a.constData() == b.constData())
        return true; // still shared: nothing below changed
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameNode(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

bool sameNode(const XmlNode &a, const XmlNode &b)
{
    // Deep structural equality: commit uses it to skip steps that changed nothing, and mergeWith
    // uses it to find merged steps that end where they began.
    return a.type == b.type && sameText(a.name, b.name) && sameText(a.text, b.text)
        && a.attributes == b.attributes && sameChildren(a.children, b.children);
}

double number(const XmlNode &node, const QString &key, double fallback)
{
    // A missing, unparsable, infinite or NaN value gives `fallback`; for example width="abc" reads
    // as 10 in rectOf.
    bool ok = false;
    const double v = node.attribute(key).toDouble(&ok);
    return ok && std::isfinite(v) ? v : fallback;
}

double rounded(double value)
{
    // Two decimals, e.g. 12.3456 gives 1234.56, which rounds to 1235, i.e. 12.35.
    return std::round(value * 100) / 100;
}

// Writes a number only when it differs from what the attribute says now, so that an untouched
// value keeps its spelling.
void setNumber(XmlNode &node, const QString &key, double value, double fallback)
{
    // A missing attribute counts as `fallback`, so writing the default onto an object that omits
    // it adds nothing. The shift by 1 lets qFuzzyCompare work near zero, which it cannot compare
    // directly. Example: left="5.0" with value 5.001 rounds to 5, so "5.0" stays as written.
    if (qFuzzyCompare(1 + number(node, key, fallback), 1 + rounded(value))
        && (node.hasAttribute(key) || qFuzzyCompare(1 + fallback, 1 + rounded(value))))
        return;
    node.setAttribute(key, formatNumber(value));
}

QRectF rectOf(const XmlNode &node)
{
    // Missing parts default to 0, 0, 10 and 5; a line's width or height may be negative, and
    // QRectF keeps such a size as it is.
    return QRectF(number(node, QStringLiteral("left"), 0), number(node, QStringLiteral("top"), 0),
                  number(node, QStringLiteral("width"), 10),
                  number(node, QStringLiteral("height"), 5));
}

void setRect(XmlNode &node, const QRectF &rect)
{
    setNumber(node, QStringLiteral("left"), rect.left(), 0);
    setNumber(node, QStringLiteral("top"), rect.top(), 0);
    setNumber(node, QStringLiteral("width"), rect.width(), 10);
    setNumber(node, QStringLiteral("height"), rect.height(), 5);
}

QString attributeText(const QString &key)
{
    // Undo texts for setObjectsAttribute, translated through report::tr; all font keys share one
    // text, and any key not listed gets "Change property".
    static const QHash<QString, const char *> texts {
        {QStringLiteral("font"), QT_TR_NOOP("Change font")},
        {QStringLiteral("size"), QT_TR_NOOP("Change font")},
        {QStringLiteral("bold"), QT_TR_NOOP("Change font")},
        {QStringLiteral("italic"), QT_TR_NOOP("Change font")},
        {QStringLiteral("underline"), QT_TR_NOOP("Change font")},
        {QStringLiteral("strikeout"), QT_TR_NOOP("Change font")},
        {QStringLiteral("color"), QT_TR_NOOP("Change colour")},
        {QStringLiteral("fill"), QT_TR_NOOP("Change fill")},
        {QStringLiteral("align"), QT_TR_NOOP("Change alignment")},
        {QStringLiteral("valign"), QT_TR_NOOP("Change alignment")},
        {QStringLiteral("wrap"), QT_TR_NOOP("Change word wrap")},
        {QStringLiteral("fit"), QT_TR_NOOP("Change fitting")},
        {QStringLiteral("format"), QT_TR_NOOP("Change display format")},
        {QStringLiteral("frame"), QT_TR_NOOP("Change frame")},
        {QStringLiteral("frameWidth"), QT_TR_NOOP("Change frame")},
        {QStringLiteral("frameColor"), QT_TR_NOOP("Change frame")},
        {QStringLiteral("lineWidth"), QT_TR_NOOP("Change line")},
        {QStringLiteral("type"), QT_TR_NOOP("Change bar code type")},
        {QStringLiteral("value"), QT_TR_NOOP("Change value")},
        {QStringLiteral("name"), QT_TR_NOOP("Rename")},
    };
    return report::tr(QString::fromLatin1(texts.value(key, QT_TR_NOOP("Change property"))));
}

// QUndoStack offers a pushed command to the top one for merging only when both have the same id
// other than -1. commit's default of -1 never merges; NudgeMerge joins consecutive nudges and
// TextMerge joins consecutive text edits.
enum MergeId { NudgeMerge = 1, TextMerge = 2 };

} // namespace

QString formatNumber(double value)
{
    // At most two decimals and no trailing zeros: 12.50 gives "12.5", 10 gives "10", and -0.001
    // rounds to "-0", which becomes "0". Infinities and NaN also give "0".
    if (!std::isfinite(value))
        return QStringLiteral("0");
    QString text = QString::number(rounded(value), 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// Lookups return const pointers, or null when out of range. The *Ref versions return mutable
// references, which detach the shared tree along the path, so edits take `before` first and call
// these afterwards.
class DesignModel::Private
{
public:
    // One step of the history: the whole tree before and after. The copies share every string
    // and child list the step did not touch, so a step costs only the path to what changed.
    class Command : public QUndoCommand
    {
    public:
        Command(Private *d, XmlNode before, XmlNode after, const QString &text, int id,
                QList<ObjectRef> key, bool continues)
            : QUndoCommand(text)
            , m_d(d)
            , m_before(std::move(before))
            , m_after(std::move(after))
            , m_id(id)
            , m_key(std::move(key))
            , m_continues(continues)
        { }
        // QUndoStack calls redo() on push, so committing re-applies `root` to itself, and it is
        // that call that emits changed() for a new edit.
        void undo() override { m_d->apply(m_before); }
        void redo() override { m_d->apply(m_after); }
        int id() const override { return m_id; }
        bool mergeWith(const QUndoCommand *other) override
        {
            // QUndoStack offers only a command with the same id, and every id used here belongs to
            // this class.
            const auto *next = static_cast<const Command *>(other);
            // Merges only when the newer step continues and has the same sorted refs. This step
            // keeps its own `before` and takes the newer `after`. Steps that end where they began,
            // e.g. a nudge right and then left, become obsolete, and QUndoStack drops them.
            if (!next->m_continues || next->m_key != m_key)
                return false;
            m_after = next->m_after;
            setObsolete(sameNode(m_before, m_after));
            return true;
        }

    private:
        Private *m_d;
        XmlNode m_before;
        XmlNode m_after;
        int m_id;
        QList<ObjectRef> m_key;
        bool m_continues; // false starts a new step even where it could merge
    };

    explicit Private(DesignModel *q) : q(q) { }

    void apply(const XmlNode &tree)
    {
        // Every undo, redo and push emits changed() from here; setXml emits on its own.
        root = tree;
        emit q->changed();
    }

    // Records the change made to `root` since `before` as one step (none when nothing changed).
    void commit(const XmlNode &before, const QString &text, int id = -1, QList<ObjectRef> key = {},
                bool continues = true)
    {
        // An edit that left the tree equal gives no step, so setting a value that is already there
        // adds nothing to the history.
        if (sameNode(before, root))
            return;
        // The stack owns the command from here on, and its redo() runs at once.
        stack->push(new Command(this, before, root, text, id, std::move(key), continues));
    }

    int pageIndex() const
    {
        // Only the first page element among the root's children is edited; later pages are only
        // read by usedNames.
        for (int i = 0; i < root.children.size(); ++i) {
            const XmlNode &c = root.children.at(i);
            if (c.type == XmlNode::Type::Element && c.name == PageTag)
                return i;
        }
        return -1;
    }

    const XmlNode *page() const
    {
        const int i = pageIndex();
        return i < 0 ? nullptr : &root.children.at(i);
    }

    // The first page, made (A4, 10 mm margins) when the template has none.
    XmlNode &ensurePage()
    {
        // Callers take `before` first, so a page made here belongs to the same undo step as the
        // edit.
        int i = pageIndex();
        if (i < 0) {
            XmlNode page;
            page.name = PageTag;
            page.attributes = {{QStringLiteral("width"), QStringLiteral("210")},
                               {QStringLiteral("height"), QStringLiteral("297")},
                               {QStringLiteral("orientation"), QStringLiteral("portrait")},
                               {QStringLiteral("left"), QStringLiteral("10")},
                               {QStringLiteral("top"), QStringLiteral("10")},
                               {QStringLiteral("right"), QStringLiteral("10")},
                               {QStringLiteral("bottom"), QStringLiteral("10")}};
            // On a root with no elements, the "\n" indent puts the page on its own line, two
            // spaces in, with a newline after it.
            i = appendElement(root, std::move(page), QStringLiteral("\n"));
        }
        return root.children[i];
    }

    QString pageIndent() const
    {
        const int i = pageIndex();
        return i < 0 ? QString() : indentBefore(root, i);
    }

    QList<int> bandIndices() const
    {
        // Band numbers used throughout the model are indices into this list of positions in the
        // page's children.
        const XmlNode *p = page();
        return p ? childIndices(*p, isBand) : QList<int>();
    }

    const XmlNode *band(int band) const
    {
        const QList<int> bands = bandIndices();
        if (band < 0 || band >= bands.size())
            return nullptr;
        return &page()->children.at(bands.at(band));
    }

    // Only for a band that exists (checked with band()).
    XmlNode &bandRef(int band) { return ensurePage().children[bandIndices().at(band)]; }

    QString bandIndent(int band) const
    {
        // Only for a band that exists; with no page, `page()` would be null.
        return indentBefore(*page(), int(bandIndices().at(band)));
    }

    const XmlNode *object(ObjectRef ref) const
    {
        // Null for a bad band, a negative index or an index past the band's objects.
        const XmlNode *b = band(ref.band);
        if (!b || ref.index < 0)
            return nullptr;
        const QList<int> objects = childIndices(*b, isObject);
        return ref.index < objects.size() ? &b->children.at(objects.at(ref.index)) : nullptr;
    }

    XmlNode &objectRef(ObjectRef ref)
    {
        // Only for refs checked with object(), like bandRef.
        XmlNode &b = bandRef(ref.band);
        return b.children[childIndices(b, isObject).at(ref.index)];
    }

    // The valid references among `objects`, each once.
    QList<ObjectRef> valid(const QList<ObjectRef> &objects) const
    {
        QList<ObjectRef> result;
        for (const ObjectRef &ref : objects) {
            if (object(ref) && !result.contains(ref))
                result.append(ref);
        }
        return result;
    }

    QSet<QString> usedNames() const
    {
        QSet<QString> names;
        // Every name attribute at any depth under each page element, bands and objects alike; the
        // root's other children are not searched.
        const std::function<void(const XmlNode &)> collect = [&](const XmlNode &node) {
            if (node.type != XmlNode::Type::Element)
                return;
            if (node.hasAttribute(QStringLiteral("name")))
                names.insert(node.attribute(QStringLiteral("name")));
            for (const XmlNode &c : node.children)
                collect(c);
        };
        for (const XmlNode *p : root.elements(PageTag))
            collect(*p);
        return names;
    }

    static QString uniqueName(const QString &prefix, QSet<QString> &used)
    {
        // Takes the first free number from 1, e.g. with Text1 and Text2 taken it gives Text3. The
        // name is added to `used`, so a loop that names several new elements gets distinct names.
        for (int n = 1;; ++n) {
            const QString name = prefix + QString::number(n);
            if (!used.contains(name)) {
                used.insert(name);
                return name;
            }
        }
    }

    // Takes the objects out of their bands (one band's in document order), leaving the rest.
    QList<std::pair<int, XmlNode>> takeObjects(QList<ObjectRef> objects)
    {
        // By band, then by descending index, so each take leaves the positions of the refs still
        // to take unchanged; e.g. refs {0,1} and {0,3} take 3 before 1. Callers pass refs that are
        // checked and free of repeats.
        std::sort(objects.begin(), objects.end(), [](const ObjectRef &a, const ObjectRef &b) {
            return a.band != b.band ? a.band < b.band : a.index > b.index;
        });
        QList<std::pair<int, XmlNode>> taken;
        for (const ObjectRef &ref : objects) {
            XmlNode &b = bandRef(ref.band);
            // Prepending reverses the order within each band back to ascending: (0,3), (0,1),
            // (1,2) builds [(1,2), (0,1), (0,3)].
            taken.prepend({ref.band, takeAt(b, childIndices(b, isObject).at(ref.index))});
        }
        // A stable sort by band keeps that ascending order, giving [(0,1), (0,3), (1,2)], i.e.
        // band and then document order.
        std::stable_sort(taken.begin(), taken.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        return taken;
    }

    // The objects whose bands are not in that order already (selected ones first or last):
    // moving the others would only reorder the XML.
    QList<ObjectRef> toReorder(const QList<ObjectRef> &objects, bool front) const
    {
        const QList<ObjectRef> refs = valid(objects);
        QList<ObjectRef> result;
        QSet<int> bands;
        for (const ObjectRef &ref : refs)
            bands.insert(ref.band);
        for (const int b : std::as_const(bands)) {
            const int count = int(childIndices(*band(b), isObject).size());
            QList<int> selected;
            for (const ObjectRef &ref : refs) {
                if (ref.band == b)
                    selected.append(ref.index);
            }
            std::sort(selected.begin(), selected.end());
            // The selection is in place when it fills the last `selected.size()` positions for
            // front or the first ones for back. Example: 4 objects with {2,3} selected and front
            // gives first = 2, so nothing moves; {1,3} is not in place, so both are returned.
            const int first = front ? count - int(selected.size()) : 0;
            bool inPlace = true;
            for (int i = 0; i < selected.size(); ++i)
                inPlace = inPlace && selected.at(i) == first + i;
            if (!inPlace) {
                for (const int index : std::as_const(selected))
                    result.append({b, index});
            }
        }
        return result;
    }

    // Back pointer used to emit the model's signals from commands.
    DesignModel *q;
    XmlNode root;
    QString fileName;
    // Created as a child of the model, but deleted explicitly in the model's destructor.
    QUndoStack *stack = nullptr;
};

DesignModel::DesignModel(QObject *parent) : QObject(parent), d(std::make_unique<Private>(this))
{
    // A new model has an empty report root, no file name and no page until one is needed.
    d->root.name = QStringLiteral("report");
    d->stack = new QUndoStack(this);
}

DesignModel::~DesignModel()
{
    // The commands point into d: they go first.
    delete d->stack;
    d->stack = nullptr;
}

bool DesignModel::load(const QString &path, QString *error)
{
    // On failure the current tree and history stay as they are; `error` is passed on to
    // readTemplateFile.
    const std::optional<XmlNode> root = readTemplateFile(path, error);
    if (!root)
        return false;
    setXml(*root, path);
    return true;
}

void DesignModel::setXml(const XmlNode &root, const QString &fileName)
{
    // The tree is replaced without an undo step: the history is cleared and the new state marked
    // clean, so isModified() is false until the next edit.
    d->stack->clear();
    d->root = root;
    d->fileName = fileName;
    d->stack->setClean();
    emit changed();
}

const XmlNode &DesignModel::xml() const
{
    return d->root;
}

QString DesignModel::fileName() const
{
    return d->fileName;
}

bool DesignModel::save(const QString &path, QString *error, QString *details)
{
    // An empty path saves to the current file name.
    const QString target = path.isEmpty() ? d->fileName : path;
    try {
        writeFileSafely(target, writeXml(d->root));
    } catch (const FileError &e) {
        // On a write failure the file name and clean state stay unchanged, and the result of
        // e.report() is returned.
        return e.report(error, details);
    }
    d->fileName = target;
    d->stack->setClean();
    return true;
}

bool DesignModel::isModified() const
{
    // Compares against the stack's clean index, so undoing back to the last save reads as
    // unmodified again.
    return !d->stack->isClean();
}

QUndoStack *DesignModel::undoStack() const
{
    return d->stack;
}

PageSetup DesignModel::pageSetup() const
{
    PageSetup setup;
    // With no page, the PageSetup defaults are returned.
    const XmlNode *page = d->page();
    if (!page)
        return setup;
    double width = number(*page, QStringLiteral("width"), 210);
    double height = number(*page, QStringLiteral("height"), 297);
    const bool landscape
        = page->attribute(QStringLiteral("orientation")).toLower() == QLatin1String("landscape");
    // As the layout reads it: "landscape" puts the longer side across.
    if (landscape && width < height)
        std::swap(width, height);
    // The size always comes out with the shorter side first, and the orientation is carried by
    // `landscape` alone. Example: 297×210 marked portrait becomes landscape with size 210×297;
    // 210×297 marked landscape is swapped, which gives the same result.
    setup.landscape = landscape || width > height;
    setup.size = setup.landscape ? QSizeF(height, width) : QSizeF(width, height);
    setup.margins = QMarginsF(
        number(*page, QStringLiteral("left"), 10), number(*page, QStringLiteral("top"), 10),
        number(*page, QStringLiteral("right"), 10), number(*page, QStringLiteral("bottom"), 10));
    return setup;
}

void DesignModel::setPageSetup(const PageSetup &setup)
{
    const PageSetup old = pageSetup();
    const bool hadPage = d->page();
    // A template with no page always writes one, even when the setup equals the defaults.
    if (hadPage && old == setup)
        return;
    const XmlNode before = d->root;
    XmlNode &page = d->ensurePage();
    // Only what changed is written, so the rest keeps its spelling.
    if (!hadPage || old.size != setup.size || old.landscape != setup.landscape) {
        page.setAttribute(QStringLiteral("width"), formatNumber(setup.size.width()));
        page.setAttribute(QStringLiteral("height"), formatNumber(setup.size.height()));
        page.setAttribute(QStringLiteral("orientation"),
                          setup.landscape ? QStringLiteral("landscape")
                                          : QStringLiteral("portrait"));
    }
    // Margins go through setNumber with the same fallback of 10 that pageSetup reads.
    setNumber(page, QStringLiteral("left"), setup.margins.left(), 10);
    setNumber(page, QStringLiteral("top"), setup.margins.top(), 10);
    setNumber(page, QStringLiteral("right"), setup.margins.right(), 10);
    setNumber(page, QStringLiteral("bottom"), setup.margins.bottom(), 10);
    d->commit(before, report::tr("Page set-up"));
}

int DesignModel::bandCount() const
{
    return int(d->bandIndices().size());
}

BandType DesignModel::bandType(int band) const
{
    const XmlNode *b = d->band(band);
    // Unknown for a band number out of range.
    return b ? bandTypeFromName(b->attribute(QStringLiteral("type"))) : BandType::Unknown;
}

QString DesignModel::bandName(int band) const
{
    const XmlNode *b = d->band(band);
    if (!b)
        return {};
    const QString name = b->attribute(QStringLiteral("name"));
    // Falls back to the type when the name is empty.
    return name.isEmpty() ? b->attribute(QStringLiteral("type")) : name;
}

double DesignModel::bandHeight(int band) const
{
    const XmlNode *b = d->band(band);
    // Defaults to 10; a negative height reads as 0, and so does a missing band.
    return b ? qMax(0.0, number(*b, QStringLiteral("height"), 10)) : 0;
}

QString DesignModel::bandAttribute(int band, const QString &name) const
{
    const XmlNode *b = d->band(band);
    return b ? b->attribute(name) : QString();
}

void DesignModel::setBandAttribute(int band, const QString &name, const QString &value)
{
    const XmlNode *b = d->band(band);
    // A value equal to the present one makes no step; an empty value removes the attribute below.
    if (!b || name.isEmpty() || (b->hasAttribute(name) && b->attribute(name) == value))
        return;
    const XmlNode before = d->root;
    XmlNode &node = d->bandRef(band);
    if (value.isEmpty())
        node.removeAttribute(name);
    else
        node.setAttribute(name, value);
    d->commit(before,
              name == QLatin1String("height") ? report::tr("Resize band")
                                              : report::tr("Change band properties"));
}

int DesignModel::addBand(int index, BandType type)
{
    if (type == BandType::Unknown)
        return -1;
    const XmlNode before = d->root;
    // Clamped, so -1 puts the band first and any index past the end puts it last; the clamped
    // index is returned.
    index = qBound(0, index, bandCount());
    const QString typeName = bandTypeName(type);
    QSet<QString> used = d->usedNames();
    XmlNode band;
    band.name = BandTag;
    band.setAttribute(QStringLiteral("type"), typeName);
    // The type name with its first letter upper-cased plus a counter, e.g. "header" would give
    // Header1, or Header2 when Header1 is taken.
    band.setAttribute(QStringLiteral("name"),
                      Private::uniqueName(typeName.left(1).toUpper() + typeName.mid(1), used));
    // Master and detail data bands get a dataset attribute by default, and every new band starts
    // 10 high.
    if (type == BandType::MasterData)
        band.setAttribute(QStringLiteral("dataset"), QStringLiteral("frxDBDataset1"));
    else if (type == BandType::DetailData)
        band.setAttribute(QStringLiteral("dataset"), QStringLiteral("frxDBDataset2"));
    band.setAttribute(QStringLiteral("height"), QStringLiteral("10"));
    XmlNode &page = d->ensurePage();
    const QList<int> bands = d->bandIndices();
    // Before the band now at `index`, after the last band when appending, or as the first child of
    // a page with no bands.
    if (index < bands.size())
        insertBefore(page, bands.at(index), std::move(band));
    else if (!bands.isEmpty())
        insertAfter(page, bands.last(), std::move(band));
    else
        appendElement(page, std::move(band), d->pageIndent());
    d->commit(before, report::tr("Add band"));
    return index;
}

void DesignModel::removeBand(int band)
{
    if (!d->band(band))
        return;
    const XmlNode before = d->root;
    XmlNode &page = d->ensurePage();
    // The band leaves with its indentation and with every object in it.
    takeAt(page, d->bandIndices().at(band));
    d->commit(before, report::tr("Remove band"));
}

void DesignModel::moveBand(int from, int to)
{
    const int count = bandCount();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    const XmlNode before = d->root;
    XmlNode &page = d->ensurePage();
    // The band is taken before positions are recomputed, so `to` indexes the remaining bands.
    // Example with three bands A, B, C: moving 0 to 2 leaves [B, C], and 2 is past the end, so A
    // goes after C; moving 0 to 1 puts A before C.
    XmlNode node = takeAt(page, d->bandIndices().at(from));
    const QList<int> bands = d->bandIndices();
    if (to < bands.size())
        insertBefore(page, bands.at(to), std::move(node));
    else
        insertAfter(page, bands.last(), std::move(node));
    d->commit(before, report::tr("Move band"));
}

int DesignModel::objectCount(int band) const
{
    const XmlNode *b = d->band(band);
    // 0 for a missing band.
    return b ? int(childIndices(*b, isObject).size()) : 0;
}

QString DesignModel::objectKind(ObjectRef object) const
{
    const XmlNode *o = d->object(object);
    return o ? o->name : QString();
}

QRectF DesignModel::objectRect(ObjectRef object) const
{
    const XmlNode *o = d->object(object);
    return o ? rectOf(*o) : QRectF();
}

QString DesignModel::objectAttribute(ObjectRef object, const QString &name) const
{
    const XmlNode *o = d->object(object);
    return o ? o->attribute(name) : QString();
}

QString DesignModel::objectText(ObjectRef object) const
{
    const XmlNode *o = d->object(object);
    return o ? o->innerText() : QString();
}

ObjectRef DesignModel::addObject(int band, const QString &kind, const QRectF &rect,
                                 const QHash<QString, QString> &attributes, const QString &text)
{
    // A default-constructed ObjectRef means nothing was added.
    if (!d->band(band) || !isObjectKind(kind))
        return {};
    const XmlNode before = d->root;
    XmlNode node;
    node.name = kind;
    QSet<QString> used = d->usedNames();
    const QString given = attributes.value(QStringLiteral("name"));
    // A given name is kept unless it is empty or already used; otherwise the kind's prefix with
    // the next free number is used.
    node.setAttribute(QStringLiteral("name"),
                      given.isEmpty() || used.contains(given)
                          ? Private::uniqueName(namePrefix(kind), used)
                          : given);
    // Geometry is always written, even when it equals rectOf's defaults.
    node.setAttribute(QStringLiteral("left"), formatNumber(rect.left()));
    node.setAttribute(QStringLiteral("top"), formatNumber(rect.top()));
    node.setAttribute(QStringLiteral("width"), formatNumber(rect.width()));
    node.setAttribute(QStringLiteral("height"), formatNumber(rect.height()));
    // In a steady order, whatever the hash's.
    QStringList keys = attributes.keys();
    keys.sort();
    for (const QString &key : std::as_const(keys)) {
        const QString &value = attributes.value(key);
        // Name, geometry, empty values and values that isDefaultValue reports as the kind's
        // default are left out.
        if (key == QLatin1String("name") || key == QLatin1String("left")
            || key == QLatin1String("top") || key == QLatin1String("width")
            || key == QLatin1String("height") || value.isEmpty()
            || isDefaultValue(kind, key, value))
            continue;
        node.setAttribute(key, value);
    }
    // A barcode with no type gets code128.
    if (kind == QLatin1String("barcode") && !node.hasAttribute(QStringLiteral("type")))
        node.setAttribute(QStringLiteral("type"), QStringLiteral("code128"));
    if (!text.isEmpty())
        node.setInnerText(text);
    const QString indent = d->bandIndent(band);
    // The node goes after the band's last element, so it becomes the band's last object, which is
    // the ref returned below.
    appendElement(d->bandRef(band), std::move(node), indent);
    d->commit(before, report::tr("Insert object"));
    return {band, objectCount(band) - 1};
}

void DesignModel::removeObjects(const QList<ObjectRef> &objects)
{
    // valid() drops bad refs and repeats; with none left, no step is made.
    const QList<ObjectRef> refs = d->valid(objects);
    if (refs.isEmpty())
        return;
    const XmlNode before = d->root;
    d->takeObjects(refs);
    d->commit(before,
              refs.size() == 1 ? report::tr("Delete object") : report::tr("Delete objects"));
}

// Not a step of its own: callers run it between their edits and commit, so the clamping lands in
// the same undo step.
void DesignModel::keepInside(const QList<ObjectRef> &objects)
{
    const PageSetup setup = pageSetup();
    // The printable width is measured across the page; since the size is stored shorter side
    // first, a landscape page's width is its height. Example: A4 portrait with 10 mm margins gives
    // 190.
    const double printable = (setup.landscape ? setup.size.height() : setup.size.width())
        - setup.margins.left() - setup.margins.right();
    for (const ObjectRef &ref : objects) {
        if (!d->object(ref))
            continue;
        XmlNode &node = d->objectRef(ref);
        const QRectF rect = rectOf(node);
        QRectF kept = rect;
        // A line runs from its corner to the opposite one, so its size may be negative.
        if (node.name != QLatin1String("line")) {
            // An object that fits but sticks out on the right is pulled back, e.g. left 185 and
            // width 10 moves to left 180. An object wider than 190 is only kept at or right of 0.
            if (kept.width() <= printable && kept.right() > printable)
                kept.moveRight(printable);
            kept.moveLeft(qMax(0.0, kept.left()));
            kept.moveTop(qMax(0.0, kept.top()));
            if (kept != rect)
                setRect(node, kept);
        }
        // Lines are not moved, but their lower end still grows the band, whichever corner it is.
        const double bottom = qMax(kept.top(), kept.bottom());
        XmlNode &band = d->bandRef(ref.band);
        // The band grows to the lowest object bottom; a bottom within 0.005 of the height would
        // round to the same value, so it is left alone.
        if (bottom > number(band, QStringLiteral("height"), 10) + 0.005)
            setNumber(band, QStringLiteral("height"), bottom, 10);
    }
}

void DesignModel::setObjectRects(const QList<std::pair<ObjectRef, QRectF>> &rects)
{
    const XmlNode before = d->root;
    bool resized = false;
    QList<ObjectRef> changed;
    for (const auto &[ref, rect] : rects) {
        if (!d->object(ref))
            continue;
        XmlNode &node = d->objectRef(ref);
        const QRectF old = rectOf(node);
        // A change in width or height after rounding names the step "Resize"; only moved
        // rectangles give "Move".
        resized = resized || !qFuzzyCompare(1 + rounded(old.width()), 1 + rounded(rect.width()))
            || !qFuzzyCompare(1 + rounded(old.height()), 1 + rounded(rect.height()));
        // Refs that fail the check are skipped, and the rest are clamped together afterwards.
        setRect(node, rect);
        changed.append(ref);
    }
    keepInside(changed);
    d->commit(before, resized ? report::tr("Resize") : report::tr("Move"));
}

void DesignModel::nudgeObjects(const QList<ObjectRef> &objects, QPointF deltaMm)
{
    QList<ObjectRef> refs = d->valid(objects);
    // A zero delta or no valid refs makes no step.
    if (refs.isEmpty() || deltaMm.isNull())
        return;
    const XmlNode before = d->root;
    for (const ObjectRef &ref : std::as_const(refs)) {
        XmlNode &node = d->objectRef(ref);
        setRect(node, rectOf(node).translated(deltaMm));
    }
    keepInside(refs);
    // The sorted refs are the merge key, so repeated nudges of the same selection, in whatever
    // order it was given, merge into one "Move" step.
    std::sort(refs.begin(), refs.end(), [](const ObjectRef &a, const ObjectRef &b) {
        return std::pair(a.band, a.index) < std::pair(b.band, b.index);
    });
    d->commit(before, report::tr("Move"), NudgeMerge, refs);
}

void DesignModel::setObjectsAttribute(const QList<ObjectRef> &objects, const QString &name,
                                      const QString &value)
{
    if (name.isEmpty())
        return;
    const XmlNode before = d->root;
    for (const ObjectRef &ref : d->valid(objects)) {
        XmlNode &node = d->objectRef(ref);
        // An empty value removes the attribute; objects already holding the value are left
        // untouched. All changes form one step named by attributeText.
        if (value.isEmpty())
            node.removeAttribute(name);
        else if (!node.hasAttribute(name) || node.attribute(name) != value)
            node.setAttribute(name, value);
    }
    d->commit(before, attributeText(name));
}

void DesignModel::setObjectText(ObjectRef object, const QString &text)
{
    // Passes false, so this edit starts a new step; a later continuing edit of the same object can
    // still merge into it.
    setObjectsText({object}, text, false);
}

void DesignModel::setObjectsText(const QList<ObjectRef> &objects, const QString &text,
                                 bool continuing)
{
    const QList<ObjectRef> refs = d->valid(objects);
    if (refs.isEmpty())
        return;
    const XmlNode before = d->root;
    bool pictures = true;
    for (const ObjectRef &ref : refs) {
        // "Change picture" names the step only when every object is a picture.
        pictures &= d->object(ref)->name == QLatin1String("picture");
        // Skipped objects stay shared with `before`, which keeps the comparison in commit cheap.
        if (d->object(ref)->innerText() == text)
            continue; // untouched, so the tree stays shared
        XmlNode &node = d->objectRef(ref);
        if (text.isEmpty())
            node.children.removeIf([](const XmlNode &c) {
                return c.type == XmlNode::Type::Text || c.type == XmlNode::Type::CData;
            });
        else
            node.setInnerText(text);
    }
    d->commit(before, pictures ? report::tr("Change picture") : report::tr("Edit text"), TextMerge,
              refs, continuing);
}

ObjectRef DesignModel::moveObjectToBand(ObjectRef object, int band, const QRectF &rect)
{
    if (!d->object(object) || !d->band(band))
        return {};
    // Within the same band this is an ordinary rectangle change with its own "Move" or "Resize"
    // step.
    if (object.band == band) {
        setObjectRects({{object, rect}});
        return object;
    }
    const XmlNode before = d->root;
    // The object leaves its old band with its indentation and is appended to the new band, where
    // it becomes the last object, i.e. the returned ref.
    XmlNode node = d->takeObjects({object}).constFirst().second;
    setRect(node, rect);
    const QString indent = d->bandIndent(band);
    appendElement(d->bandRef(band), std::move(node), indent);
    const ObjectRef moved {band, objectCount(band) - 1};
    keepInside({moved});
    d->commit(before, report::tr("Move to band"));
    return moved;
}

void DesignModel::bringToFront(const QList<ObjectRef> &objects)
{
    const QList<ObjectRef> refs = d->toReorder(objects, true);
    if (refs.isEmpty())
        return;
    const XmlNode before = d->root;
    // takeObjects returns them in band and then document order, and each one goes after the last
    // remaining object, the one placed just before it included, so the selection ends on top in
    // its old relative order.
    for (auto &[band, node] : d->takeObjects(refs)) {
        XmlNode &b = d->bandRef(band);
        const QList<int> rest = childIndices(b, isObject);
        // A band left with no other object gets the node back as its first child.
        if (rest.isEmpty())
            appendElement(b, std::move(node), d->bandIndent(band));
        else
            insertAfter(b, rest.last(), std::move(node));
    }
    d->commit(before, report::tr("Bring to front"));
}

void DesignModel::sendToBack(const QList<ObjectRef> &objects)
{
    const QList<ObjectRef> refs = d->toReorder(objects, false);
    if (refs.isEmpty())
        return;
    const XmlNode before = d->root;
    const QList<std::pair<int, XmlNode>> taken = d->takeObjects(refs);
    // Inserted before the first remaining object, in reverse, so their order stays.
    for (auto it = taken.crbegin(); it != taken.crend(); ++it) {
        XmlNode &b = d->bandRef(it->first);
        const QList<int> rest = childIndices(b, isObject);
        if (rest.isEmpty())
            appendElement(b, it->second, d->bandIndent(it->first));
        else
            insertBefore(b, rest.first(), it->second);
    }
    d->commit(before, report::tr("Send to back"));
}

QByteArray DesignModel::copyObjects(const QList<ObjectRef> &objects) const
{
    QList<ObjectRef> refs = d->valid(objects);
    // Nothing valid gives an empty byte array.
    if (refs.isEmpty())
        return {};
    // In drawing order, so that a paste stacks them the same way.
    std::sort(refs.begin(), refs.end(), [](const ObjectRef &a, const ObjectRef &b) {
        return std::pair(a.band, a.index) < std::pair(b.band, b.index);
    });
    XmlNode wrapper;
    wrapper.name = ClipboardTag;
    for (const ObjectRef &ref : std::as_const(refs))
        wrapper.children.append(*d->object(ref));
    return writeXml(wrapper);
}

QList<ObjectRef> DesignModel::pasteObjects(int band, const QByteArray &data, QPointF offset)
{
    // The size is checked before parsing; a bad band, oversized data, a parse failure or a
    // different root element gives an empty list and no step.
    if (!d->band(band) || data.size() > MaxClipboardBytes)
        return {};
    const std::optional<XmlNode> wrapper = readXml(data, nullptr);
    if (!wrapper || wrapper->name != ClipboardTag)
        return {};
    const XmlNode before = d->root;
    QSet<QString> used = d->usedNames();
    const QString indent = d->bandIndent(band);
    QList<ObjectRef> result;
    for (const XmlNode &child : wrapper->children) {
        // Children that are not objects, such as white space, are skipped.
        if (!isObject(child))
            continue;
        XmlNode node = child;
        // Each copy is shifted by `offset`, e.g. (5, 5) moves a copy at left 20 to left 25.
        setRect(node, rectOf(node).translated(offset));
        const QString name = node.attribute(QStringLiteral("name"));
        // A free name is kept and added to `used`, so two pasted objects that share a name come
        // out distinct; a taken or empty one gets the kind's prefix with the next free number.
        if (name.isEmpty() || used.contains(name))
            node.setAttribute(QStringLiteral("name"),
                              Private::uniqueName(namePrefix(node.name), used));
        else
            used.insert(name);
        appendElement(d->bandRef(band), std::move(node), indent);
        // Each pasted object is appended last in the band, so the refs follow the clipboard's
        // order.
        result.append({band, objectCount(band) - 1});
    }
    d->commit(before, report::tr("Paste"));
    return result;
}

} // namespace report
