#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace report {

// The producer named in every PDF the engine writes (the maker's web address); empty names
// none. Set once by the program that uses the engine.
void setPdfProducer(const QString &producer);
QString pdfProducer();

// Passes QPdfWriter's output on to `target` (open for writing, empty) and then appends what
// QPdfWriter cannot write itself, as a standard incremental update: the document marked as
// PDF 1.7, its title and its producer. Only the first and last bytes are kept, so memory stays
// flat. Give the writer no title: Qt's literal strings misread for some characters, and a long
// title would not fit in the bytes kept; the stamp writes the title in its place, of any length.
class PdfStamp : public QIODevice
{
public:
    explicit PdfStamp(QIODevice *target);

    // Appends the update once the writer has finished. An empty title or producer leaves none;
    // the title's line ends become spaces. False when the writer's output is not a PDF as
    // expected (nothing is appended then) or the target refused a write.
    bool finish(const QString &title, const QString &producer);

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    QIODevice *m_target;
    QByteArray m_head;
    QByteArray m_tail;
    qint64 m_written = 0;
};

} // namespace report
