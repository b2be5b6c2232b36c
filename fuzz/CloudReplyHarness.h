#pragma once

// An untrusted cloud storage reply judged as the reply of every request, shared by the fuzz
// target and the corpus regression test. Returns false when a promise is broken.

#include "shell/CloudRequests.h"

#include <QByteArray>

namespace fuzzharness {

inline bool JudgeReplyBytes(const QByteArray& body) {
    using namespace vantrix;
    for (CloudRequest request :
         {CloudRequest::List, CloudRequest::Fetch, CloudRequest::Remove, CloudRequest::Upload}) {
        const CloudVerdict verdict = JudgeCloudReply(request, body);
        // Only a good list or delete reply changes the list.
        if (!verdict.ok && (verdict.refill || !verdict.labels.empty()))
            return false;
        if (request == CloudRequest::Upload && verdict.refill)
            return false;
    }
    (void)CloudFetchFailureText(body);
    return true;
}

} // namespace fuzzharness
