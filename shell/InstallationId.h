#pragma once

#include <QString>

namespace vantrix {

// The installation identifier sent with every cloud request: 128 random bits as a UUID
// text, made once and kept with mode 0600 in `folder` (the user's config folder for the
// program by default). An unreadable or broken file is replaced. Empty on failure.
QString LoadInstallationId(const QString& folder = {});

// The identifier of this run, read on first use; guarded by a lock.
QString GetMachineId();

} // namespace vantrix
