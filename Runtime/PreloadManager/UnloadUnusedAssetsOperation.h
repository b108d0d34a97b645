#pragma once
// The preload manager's operation that unloads what nothing uses: on the loading thread it
// closes the serialized files no object needs any more, then holds loading back while the main
// thread runs the unused-asset collection.
//
//   UnloadUnusedAssetsOperation* op = UnloadUnusedAssetsOperation::Create(false, false);
//   op->Release();          // the creator's reference, when it keeps none
#include "Runtime/PreloadManager/PreloadManagerOperation.h"

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    // Allocates the operation, queues it on the preload manager and returns it with the
    // creator's reference.
    static UnloadUnusedAssetsOperation* Create(bool includeScriptObjects, bool keepRuntimeObjects);

    UnloadUnusedAssetsOperation(MemLabelId label, bool includeScriptObjects, bool keepRuntimeObjects);

    void Perform() override;
    bool IntegrateTimeSliced(int budgetMs) override;
    void IntegrateMainThread() override;
    bool MustCompleteNextFrame() const override;
    // False: no other operation loads while the collection may run.
    bool AllowsLoadingDuringIntegration() const override;
    core::string GetDebugName() const override;

    bool IncludesScriptObjects() const { return m_IncludeScriptObjects; }
    bool KeepsRuntimeObjects() const { return m_KeepRuntimeObjects; }

private:
    bool m_IncludeScriptObjects;
    bool m_KeepRuntimeObjects;
};
