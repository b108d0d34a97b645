#pragma once
// The script behaviour's answers to loading (IManagedObjectHost): script assets are the script
// class records, a produced behaviour gets its script before it is read, and messages name the
// script of a behaviour when its asset is in memory. Installed with the ScriptBehaviour class.
class IManagedObjectHost;

const IManagedObjectHost& GetScriptBehaviourObjectHost();
