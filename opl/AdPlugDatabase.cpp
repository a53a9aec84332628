// AdPlug's players look their songs up in a database of song details; the
// page loads only the HSC player, and no database.
#include <adplug/adplug.h>

CAdPlugDatabase* CAdPlug::database = nullptr;
