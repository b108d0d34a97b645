#pragma once
// The player connection in the running player: made and listening at start-up when the boot
// option "player-connection-port" asks for it, polled by the player-loop system
// "EarlyUpdate/PollPlayerConnection", and reporting to the script side of the connection
// (TevraEngine.Networking.PlayerConnection.PlayerConnection), whose three callbacks it invokes
// on the main thread. Without the option nothing is made: the system stays empty and the
// script side's calls answer as a player without a connection.
//
//   InstallPlayerConnection();   // with the player's other systems
//   ...
//   CleanupPlayerConnection();   // at engine cleanup: hosts are told, the socket closed
//
// ("EarlyUpdate/PollHtcsPlayerConnection" has no native system: its slot stays empty.)

class PlayerConnectionListener;

// True when the connection listens.
bool InstallPlayerConnection();
void CleanupPlayerConnection();
// The system's step: one poll of the sockets, without waiting.
void PollPlayerConnection();
// The listener InstallPlayerConnection gives the connection: what reaches the scripts from it,
// for callers that feed it messages without a socket (the fuzz target of this side).
PlayerConnectionListener& GetScriptPlayerConnectionListener();
