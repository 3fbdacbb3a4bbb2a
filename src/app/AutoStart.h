#pragma once

// The client's entry in the user's log-on start list; it logs as "AutoStart".

// Whether the stored entry starts the running program file from where it is now.
bool isAutoStartEnabled();

// Sets or removes the entry, reads it back and returns whether it is now set.
bool AutoStart(bool enable);
