/*
 * Stores the pages a run produces and keeps memory low. addPage hands out a page in full form for
 * filling. compactPage encodes that page into a byte form of shared double values plus per-item
 * flags and varints, then frees the full form. page() decodes a compacted page on demand into a
 * few reusable slots; the slot read longest ago is overwritten. Styles are shared by index, and
 * section starts record where Page# and TotalPages# restart.
 */
#include "document.h"

#include <QStringEncoder>
#include <algorithm>
#include <bit>
#include <cstring>

namespace report {

namespace {

// The compact form of a page:
//   item count, value count (varints); the values (raw doubles, each distinct one once);
//   per item: flags (kind and the booleans below), style, [resource], x, y, width, height as
//   value indices, [line count, per line: x, y as value indices, UTF-8 length, UTF-8 bytes].
// Coordinates repeat a lot on a page (columns, rows, paddings), so an index takes a byte or
// two where a double takes eight, and every value reads back exactly.
enum Flags : quint8 {
    // The low three bits hold Item::Kind, so at most eight kinds fit.
    KindMask = 0x07,
    Checked = 0x08,
    Overflow = 0x10,
    HasTotalPages = 0x20,
    HasResource = 0x40,
    HasLines = 0x80,
};

class Writer
{
public:
    void clear() { m_bytes.clear(); }
    void varint(quint32 value)
    {
        // Seven bits per byte, low bits first, with the high bit marking that more bytes follow:
        // 300 is written as 0xAC 0x02.
        while (value >= 0x80) {
            m_bytes.push_back(char(value | 0x80));
            value >>= 7;
        }
        m_bytes.push_back(char(value));
    }
    void byte(quint8 value) { m_bytes.push_back(char(value)); }
    void raw(const char *data, std::size_t size)
    {
        m_bytes.insert(m_bytes.end(), data, data + size);
    }
    const std::vector<char> &bytes() const { return m_bytes; }

private:
    std::vector<char> m_bytes;
};

class Reader
{
public:
    Reader(const char *data, const char *end) : m_p(data), m_end(end) { }
    quint32 varint()
    {
        quint32 value = 0;
        // At the end of the data, a cut-off varint returns the bits read so far.
        for (int shift = 0; m_p < m_end; shift += 7) {
            const quint8 b = quint8(*m_p++);
            value |= quint32(b & 0x7f) << shift;
            if (!(b & 0x80))
                break;
        }
        return value;
    }
    // Reading past the end gives 0 instead of failing.
    quint8 byte() { return m_p < m_end ? quint8(*m_p++) : 0; }
    const char *take(std::size_t size)
    {
        const char *at = m_p;
        // The step is clamped to the bytes left, but the returned pointer is not, so callers limit
        // the size themselves (as decode does).
        m_p += std::min<std::size_t>(size, std::size_t(m_end - m_p));
        return at;
    }
    std::size_t left() const { return std::size_t(m_end - m_p); }

private:
    const char *m_p;
    const char *m_end;
};

// The distinct values of one page, each given an index in order of first use.
class ValueTable
{
public:
    void reset(std::size_t maxValues)
    {
        // A power of two at least 16 and at least twice the count keeps the table at most half
        // full, so probing always reaches a free slot: 20 values give 64 slots.
        std::size_t size = 16;
        while (size < 2 * maxValues)
            size *= 2;
        // Shifting by 64 minus log2(size) keeps the top bits of the product as the slot; 64 slots
        // give a shift of 58.
        m_shift = 64 - std::countr_zero(size);
        m_slots.assign(size, -1);
        m_values.clear();
    }
    quint32 index(double value)
    {
        // Keying on the bit pattern keeps 0.0 and -0.0 apart, so each value reads back exactly.
        const quint64 bits = std::bit_cast<quint64>(value);
        std::size_t slot = std::size_t((bits * 0x9E3779B97F4A7C15ull) >> m_shift);
        // reset must be called first: before it, the slot table is empty.
        const std::size_t mask = m_slots.size() - 1;
        for (;; slot = (slot + 1) & mask) {
            const int at = m_slots[slot];
            if (at < 0) {
                m_slots[slot] = int(m_values.size());
                m_values.push_back(bits);
                return quint32(m_values.size() - 1);
            }
            if (m_values[std::size_t(at)] == bits)
                return quint32(at);
        }
    }
    const std::vector<quint64> &values() const { return m_values; }

private:
    std::vector<int> m_slots;
    std::vector<quint64> m_values;
    int m_shift = 60;
};

QByteArray encode(const Page &page, bool &showsTotalPages)
{
    // Scratch kept between pages: a report compacts thousands of them.
    thread_local Writer items;
    thread_local Writer head;
    thread_local ValueTable values;
    thread_local std::vector<char> utf8;
    thread_local QStringEncoder toUtf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);

    std::size_t maxValues = 0;
    // Each item adds at most four rect values plus two per line, the most distinct values the page
    // can need.
    for (const Item &item : page.items)
        maxValues += 4 + 2 * std::size_t(item.lines.size());
    values.reset(maxValues);
    items.clear();
    showsTotalPages = false;
    for (const Item &item : page.items) {
        quint8 flags = quint8(item.kind) & KindMask;
        if (item.checked)
            flags |= Checked;
        if (item.overflow)
            flags |= Overflow;
        if (item.hasTotalPages) {
            flags |= HasTotalPages;
            showsTotalPages = true;
        }
        // A resource of -1 means none, and nothing is written for it.
        if (item.resource != -1)
            flags |= HasResource;
        if (!item.lines.isEmpty())
            flags |= HasLines;
        items.byte(flags);
        items.varint(quint32(item.style));
        if (flags & HasResource)
            items.varint(quint32(item.resource));
        items.varint(values.index(item.rect.x()));
        items.varint(values.index(item.rect.y()));
        items.varint(values.index(item.rect.width()));
        items.varint(values.index(item.rect.height()));
        if (!(flags & HasLines))
            continue;
        items.varint(quint32(item.lines.size()));
        for (const TextLine &line : item.lines) {
            items.varint(values.index(line.x));
            items.varint(values.index(line.y));
            // requiredSpace gives the worst-case size; appendToBuffer returns the end of what it
            // actually wrote.
            utf8.resize(std::size_t(toUtf8.requiredSpace(line.text.size())));
            const char *end = toUtf8.appendToBuffer(utf8.data(), line.text);
            const std::size_t size = std::size_t(end - utf8.data());
            items.varint(quint32(size));
            items.raw(utf8.data(), size);
        }
    }
    // The head is built last, since the value count is known only after every item is indexed; it
    // is placed before the items in the output.
    head.clear();
    head.varint(quint32(page.items.size()));
    head.varint(quint32(values.values().size()));
    // The doubles are copied as raw bytes in the machine's own byte order, and decode copies them
    // back the same way.
    head.raw(reinterpret_cast<const char *>(values.values().data()),
             values.values().size() * sizeof(quint64));
    QByteArray packed(qsizetype(head.bytes().size() + items.bytes().size()), Qt::Uninitialized);
    std::memcpy(packed.data(), head.bytes().data(), head.bytes().size());
    std::memcpy(packed.data() + head.bytes().size(), items.bytes().data(), items.bytes().size());
    return packed;
}

void decode(const QByteArray &packed, Page &page)
{
    page.items.clear();
    Reader in(packed.constData(), packed.constData() + packed.size());
    const quint32 count = in.varint();
    const quint32 valueCount = in.varint();
    // A value table longer than the data leaves the page empty.
    if (in.left() < std::size_t(valueCount) * sizeof(double))
        return;
    const char *table = in.take(std::size_t(valueCount) * sizeof(double));
    // An index outside the table reads as 0.
    const auto value = [&](quint32 index) {
        double v = 0;
        if (index < valueCount)
            std::memcpy(&v, table + std::size_t(index) * sizeof(double), sizeof(double));
        return v;
    };
    page.items.reserve(count);
    // Decoding stops when the bytes run out, even before the item count is reached.
    for (quint32 i = 0; i < count && in.left() > 0; ++i) {
        Item &item = page.items.emplace_back();
        const quint8 flags = in.byte();
        item.kind = Item::Kind(flags & KindMask);
        item.checked = flags & Checked;
        item.overflow = flags & Overflow;
        item.hasTotalPages = flags & HasTotalPages;
        item.style = int(in.varint());
        if (flags & HasResource)
            item.resource = int(in.varint());
        const double x = value(in.varint());
        const double y = value(in.varint());
        const double w = value(in.varint());
        const double h = value(in.varint());
        item.rect = QRectF(x, y, w, h);
        if (!(flags & HasLines))
            continue;
        const quint32 lines = in.varint();
        item.lines.reserve(qsizetype(lines));
        for (quint32 l = 0; l < lines && in.left() > 0; ++l) {
            TextLine &line = item.lines.emplace_back();
            line.x = value(in.varint());
            line.y = value(in.varint());
            // A length longer than the bytes left is cut to what remains.
            const quint32 size = quint32(std::min<std::size_t>(in.varint(), in.left()));
            line.text = QString::fromUtf8(in.take(size), qsizetype(size));
        }
    }
}

} // namespace

int Document::styleIndex(const Style &style)
{
    // A template has a few dozen looks; a linear search beats hashing colours and fonts.
    for (int i = int(m_styles.size()) - 1; i >= 0; --i) {
        if (m_styles[i] == style)
            return i;
    }
    m_styles.append(style);
    return int(m_styles.size()) - 1;
}

const Page &Document::page(int index) const
{
    const StoredPage &stored = m_pages.at(std::size_t(index));
    // A page still in full form is returned as it is.
    if (stored.made)
        return *stored.made;
    ++m_reads;
    // A hit refreshes the slot's read time. Otherwise the slot with the oldest read time is
    // chosen, and a free slot (time 0) is taken first. A returned reference stays valid only until
    // its slot is reused.
    DecodedPage *slot = &m_decoded[0];
    for (DecodedPage &decoded : m_decoded) {
        if (decoded.index == index) {
            decoded.lastRead = m_reads;
            return decoded.page;
        }
        if (decoded.lastRead < slot->lastRead)
            slot = &decoded;
    }
    // The page read longest ago makes room.
    slot->index = index;
    slot->lastRead = m_reads;
    // The size is kept outside the packed bytes, so decode never sets it.
    slot->page.sizeMm = stored.sizeMm;
    decode(stored.packed, slot->page);
    return slot->page;
}

QSizeF Document::pageSize(int index) const
{
    const StoredPage &stored = m_pages.at(std::size_t(index));
    return stored.made ? stored.made->sizeMm : stored.sizeMm;
}

bool Document::showsTotalPages(int index) const
{
    const StoredPage &stored = m_pages.at(std::size_t(index));
    // A compacted page answers from the flag recorded by encode; a full page scans its items.
    if (!stored.made)
        return stored.showsTotalPages;
    return std::any_of(stored.made->items.begin(), stored.made->items.end(),
                       [](const Item &item) { return item.hasTotalPages; });
}

Page &Document::addPage(QSizeF sizeMm)
{
    StoredPage &stored = m_pages.emplace_back();
    stored.sizeMm = sizeMm;
    stored.made = std::make_unique<Page>();
    stored.made->sizeMm = sizeMm;
    return *stored.made;
}

void Document::compactPage(int index)
{
    StoredPage &stored = m_pages.at(std::size_t(index));
    if (!stored.made)
        return;
    stored.sizeMm = stored.made->sizeMm;
    // An empty page is not encoded; its packed bytes stay empty and decode to no items.
    if (!stored.made->items.empty())
        stored.packed = encode(*stored.made, stored.showsTotalPages);
    // Freeing the full form sends later reads through decode.
    stored.made.reset();
}

void Document::truncate(int count)
{
    // Decoded copies of the dropped pages are forgotten, so a page later added at the same index
    // is not served from a stale slot.
    for (int i = count; i < pageCount(); ++i)
        forgetDecoded(i);
    m_pages.resize(std::size_t(std::max(0, count)));
    // Sections starting at or past the new count are dropped, but a start at page 0 always stays;
    // truncate(0) keeps it.
    while (!m_sectionStarts.empty() && m_sectionStarts.back() >= std::max(1, count))
        m_sectionStarts.pop_back();
}

int Document::startSection(int firstPage)
{
    // Starts stay strictly increasing: with starts {0, 5}, startSection(5) replaces the 5 and
    // returns 1.
    while (!m_sectionStarts.empty() && m_sectionStarts.back() >= firstPage)
        m_sectionStarts.pop_back();
    m_sectionStarts.push_back(firstPage);
    return int(m_sectionStarts.size()) - 1;
}

int Document::sectionFirstPage(int section) const
{
    // An unknown section counts from page 0.
    return section >= 0 && std::size_t(section) < m_sectionStarts.size()
        ? m_sectionStarts[std::size_t(section)]
        : 0;
}

int Document::sectionPageCount(int section) const
{
    const std::size_t next = std::size_t(section) + 1;
    // A section ends where the next one starts or at the document's end: starts {0, 5} over 8
    // pages give 5 and 3 pages.
    const int end
        = section >= 0 && next < m_sectionStarts.size() ? m_sectionStarts[next] : pageCount();
    return std::max(0, end - sectionFirstPage(section));
}

QString sectionTotalPagesPlaceholder(int section)
{
    return QStringLiteral("\u0001TP%1\u0001").arg(section);
}

bool showsTotalPages(const QString &text)
{
    return text.contains(QStringLiteral("\u0001TP"));
}

void Document::releasePage(int index)
{
    StoredPage &stored = m_pages.at(std::size_t(index));
    if (stored.made)
        std::vector<Item>().swap(stored.made->items);
    // The page keeps its place and size, but its content is gone.
    stored.packed = QByteArray();
    stored.showsTotalPages = false;
    forgetDecoded(index);
}

qint64 Document::compactBytes() const
{
    qint64 bytes = 0;
    // Only compacted bytes are counted, not pages still in full form.
    for (const StoredPage &stored : m_pages)
        bytes += stored.packed.size();
    return bytes;
}

void Document::forgetDecoded(int index) const
{
    for (DecodedPage &decoded : m_decoded) {
        if (decoded.index == index) {
            // A read time of 0 makes this slot the first one reused.
            decoded.index = -1;
            decoded.lastRead = 0;
            std::vector<Item>().swap(decoded.page.items);
        }
    }
}

} // namespace report
