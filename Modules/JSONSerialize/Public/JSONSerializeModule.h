#pragma once
// The JSON module's registration: an empty module record and its phases. Its initialisation
// (once; a second call does nothing) has the JSON transfer kinds' routine tables created with
// every load of the script classes and the JSON command lists built with every script class's
// serialization cache; its cleanup undoes the second (tables already made stay until the script
// classes are cleared).
void JSONSerializeModuleRegistration();
void JSONSerializeModuleInitialize();
void JSONSerializeModuleCleanup();
bool IsJSONSerializeModuleInitialized();
