#pragma once

#include "record_store/report_runner.h"

#include <QObject>
#include <QString>

namespace report {
class Report;
}

// The report module: runs the print jobs the record store's report queries hand it, through the
// program's report engine. One instance lives from start-up to the end, in `FR`.
class TFR : public QObject, public TReportRunner
{
    Q_OBJECT
public:
    explicit TFR(QObject *parent = nullptr);
    ~TFR() override;

    void DataModuleCreate();
    bool SpustitTisk(dataset::MemTable &first, dataset::MemTable *second,
                     const QString &templateFile, const TReportVariables &vars,
                     TReportRunMode runMode) override;

    QString AdresarProgramu;
    report::Report &frxReport1() { return *m_report; }
    QString EngineSettingsFile() const; // "FRKonfig.ini" in the program directory

    // Set by the main window around each print job, for the preview's PDF dialog: the folder of
    // the register and, for a job of one appliance, the appliance's name.
    struct TUlohaTisku
    {
        QString AdresarRegistru;
        QString NazevSpotrebice;
    };
    TUlohaTisku UlohaTisku;

private:
    void NastavitJazykTisku(qint32 Index);

    report::Report *m_report;
};

extern TFR *FR;
