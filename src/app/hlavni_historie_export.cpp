#include "hlavni_f.h"

// The main window's side of the history organiser and table export.

void Thlavni::Akce_UsporadatHistoriiExecute() {}

void Thlavni::Akce_ExportSpotrebiceExecute() {}

void Thlavni::Akce_ExportMereniExecute() {}
