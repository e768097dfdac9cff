#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

class QAction;
class QLabel;
class Teditace;
class QToolButton;
namespace dataset {
class MemTable;
class DataSource;
} // namespace dataset
namespace dc {
class DataComboBox;
class DataEdit;
class DataLabel;
class DataLookupComboBox;
class DataMemo;
} // namespace dc

// One row of a lookup list: the value stored in the appliance column and the text shown.
struct TLookupItem
{
    qint32 Id = 0;
    QString Popis;
};

// The controls of one appliance, bound to the main window's `DSSpotrebice`.
class TFrameSpotr : public QFrame
{
    Q_OBJECT
public:
    // The owner is the window whose actions the two speed buttons run; the frame starts as its
    // child and may be moved into a panel of it.
    explicit TFrameSpotr(QWidget *owner);

    // Captions, value lists and bindings; needs the main window's grids and data sources.
    void Inicializace();
    void NaplnitCiselnik(dataset::MemTable *DataSet, const QList<TLookupItem> &Items);

    dc::DataEdit *Ed_Nazev = nullptr;
    QLabel *La_Nazev = nullptr;
    dc::DataComboBox *CB_RokVyroby = nullptr;
    dc::DataComboBox *CB_SkupPouz = nullptr;
    dc::DataComboBox *CB_TridaOchrany = nullptr;
    dc::DataLookupComboBox *CB_TypNepripevSpotreb = nullptr;
    dc::DataLookupComboBox *CB_Sestava = nullptr;
    dc::DataMemo *Me_Poznamka = nullptr;
    dc::DataLabel *DB_Id = nullptr;
    QToolButton *SB_Pomocnik = nullptr;
    QToolButton *SB_SestavaNull = nullptr;

    dataset::MemTable *MemTypNepripev = nullptr;
    dataset::DataSource *DSTypNepripev = nullptr;
    dataset::MemTable *MemSestava = nullptr;
    dataset::DataSource *DSSestava = nullptr;

public slots:
    void SB_PomocnikClick();
    void SB_SestavaNullClick();

private:
    void NaplnitRokyVyroby();
    void runOwnerAction(QAction *Teditace::*action);

    QPointer<QWidget> m_owner;
};
