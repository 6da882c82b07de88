// The process-wide thread that polls directories registered with EnableNotification and calls
// their sinks when a directory's modification time changes.
#pragma once

// Ends the polling thread and waits for it; the module does this when it is unloaded. Records
// still registered are reported by safe assertions. The thread does not start again. Any thread
// but the polling thread.
void StopNotificationThread();
