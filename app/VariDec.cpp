/*
 * Both shared lists start null; create each before using it.
 */
#include "app/VariDec.h"

TStringList* LinkKeywords = nullptr;
TStringList* FolderHistory = nullptr;
