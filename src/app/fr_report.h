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

private:
    void NastavitJazykTisku(qint32 Index);

    report::Report *m_report;
};

extern TFR *FR;
