#include "hlavni_f.h"

// The main window's side of the record editor.

void Thlavni::Akce_Editace_spotrExecute() {}

void Thlavni::Akce_Editace_merExecute() {}

void Thlavni::DSSpotrebiceStateChange() {}

void Thlavni::DSMereniStateChange() {}
