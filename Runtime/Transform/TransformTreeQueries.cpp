// Queries over the tree of m_Father and m_Children links: child access, ancestry, depth,
// counting, search by path and by name, and path names.
#include <algorithm>
#include <cstring>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace
{
// Nesting of path searches; a deeper walk gives up.
int s_FindDepth = 0;
// The count is compared after it has been raised, so 2000 nested searches run and the next one
// returns null.
constexpr int kMaxFindDepth = 2000;

// Ties the count to a scope, so every return path of Find lowers it again.
struct FindDepthScope
{
    FindDepthScope() { ++s_FindDepth; }
    ~FindDepthScope() { --s_FindDepth; }
};

// The name of the transform's game object, compared by its exact bytes.
bool NameEquals(const Transform* transform, const char* name, size_t length)
{
    // The name in a path is not terminated at its end, so the length is compared first. For
    // "Arm/Hand" the length is 3, and "Arms" fails on length before any bytes are compared.
    const GameObject* gameObject = transform->GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;
    const char* own = gameObject->GetName();
    return strlen(own) == length && memcmp(own, name, length) == 0;
}

size_t ComponentLength(const char* path)
{
    // "Arm/Hand" gives 3, "Hand" gives 4, and a path that starts with a slash gives 0.
    const char* slash = strchr(path, '/');
    return slash != nullptr ? static_cast<size_t>(slash - path) : strlen(path);
}
} // namespace

// A bad index returns null in both cases. The error goes into the exception record if the caller
// passed one, and to the log otherwise. An entry within range can itself be null between reading
// and CheckConsistency.
Transform* Transform::GetChild(int index, ScriptingExceptionInfo* exception) const
{
    if (index < 0 || index >= GetChildCount())
    {
        if (exception != nullptr)
        {
            exception->classNamespace = "TevraEngine";
            exception->className = "TevraException";
            exception->message.assign("Transform child out of bounds");
        }
        else
            TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Transform child out of bounds");
        return nullptr;
    }
    return m_Children[static_cast<size_t>(index)];
}

Transform* Transform::GetRoot() const
{
    // Slot 0 of a built hierarchy belongs to the root, which saves the climb over the father
    // links.
    if (m_Hierarchy != nullptr && m_Hierarchy->transforms[0] != nullptr)
        return m_Hierarchy->transforms[0];
    Transform* root = const_cast<Transform*>(this);
    // Bounded: links that loop are cut when the hierarchy is built, but this may run before.
    for (uint32_t steps = 0; root->m_Father != nullptr && steps < (1u << 24); ++steps)
        root = root->m_Father;
    return root;
}

// Returns the end iterator when the child is not in the list, so compare before dereferencing or
// erasing.
Transform::TransformComList::iterator Transform::FindChildEntry(const Transform* child)
{
    return std::find(m_Children.begin(), m_Children.end(), child);
}

// Gives the first match, or -1 if there is none; CheckConsistency relies on the negative result to
// add a lost link.
int Transform::FindChildIndex(const Transform* child) const
{
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        if (m_Children[i] == child)
            return static_cast<int>(i);
    }
    return -1;
}

// The climb starts at this transform, so a transform counts as a child of itself. A null argument
// gives false, since the loop ends before it could compare against null.
bool Transform::IsChildOf(const Transform* other) const
{
    for (const Transform* transform = this; transform != nullptr; transform = transform->m_Father)
    {
        if (transform == other)
            return true;
    }
    return false;
}

// Counts the ancestors: a root has depth 0 and its direct child depth 1.
int Transform::GetDepth() const
{
    int depth = 0;
    for (const Transform* transform = m_Father; transform != nullptr; transform = transform->m_Father)
        ++depth;
    return depth;
}

// Counts this transform too, so a leaf gives 1. The explicit stack keeps deep trees from using up
// the call stack.
int Transform::CountTransforms() const
{
    int count = 0;
    dynamic_array<const Transform*> stack(kMemTempAlloc);
    stack.push_back(this);
    while (!stack.empty())
    {
        const Transform* transform = stack.back();
        stack.pop_back();
        ++count;
        for (const Transform* child : transform->m_Children)
        {
            if (child != nullptr)
                stack.push_back(child);
        }
    }
    return count;
}

// Resolves one name per call and recurses for the rest. "Arm/Hand" looks for a child named "Arm",
// then calls Find("Hand") on it.
Transform* Transform::Find(const char* path, bool activeOnly)
{
    FindDepthScope depth;
    if (s_FindDepth > kMaxFindDepth || path == nullptr)
        return nullptr;
    // This also ends a path with a trailing slash: "Arm/" leaves an empty rest, and the child
    // "Arm" returns itself.
    if (path[0] == 0)
        return this;
    // A leading slash leaves this subtree and searches the game object lists instead.
    if (path[0] == '/')
        return FindGameObjectByPath(path);

    const size_t length = ComponentLength(path);
    const bool atEnd = path[length] == 0;
    const char* rest = atEnd ? path + length : path + length + 1;
    // Steps up to the father. At a root the result is null, whatever follows in the path.
    if (length == 2 && path[0] == '.' && path[1] == '.')
    {
        if (atEnd || m_Father == nullptr)
            return m_Father;
        return m_Father->Find(rest, false);
    }

    // Children are re-read each step: nothing here changes them, but a search may be long.
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
            continue;
        // The active test covers only the direct children of the first call, because the recursive
        // calls pass false.
        if (activeOnly && (child->GetGameObjectPtr() == nullptr || !child->GetGameObjectPtr()->IsActive()))
            continue;
        if (!NameEquals(child, path, length))
            continue;
        if (atEnd)
            return child;
        // A failed search below one child goes on to the next, so with two children named "Arm"
        // the one that has the "Hand" is found.
        if (Transform* found = child->Find(rest, false))
            return found;
    }
    return nullptr;
}

Transform* Transform::FindGameObjectByPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    // With a leading slash the first name must belong to a transform without a parent. Without it,
    // the path may start at any listed object of that name.
    const bool absolute = path[0] == '/';
    if (absolute)
        ++path;
    if (path[0] == 0)
        return nullptr;
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr)
        return nullptr;

    const size_t length = ComponentLength(path);
    const bool wholePath = path[length] == 0;
    // Tagged objects are searched first, so they win over untagged ones that match the same path.
    List<GameObject>* searched[] = {&lists->tagged, &lists->untagged};
    for (List<GameObject>* list : searched)
    {
        for (auto it = list->begin(); it != list->end(); ++it)
        {
            GameObject* gameObject = it->GetData();
            const char* name = gameObject->GetName();
            if (strlen(name) != length || memcmp(name, path, length) != 0)
                continue;
            Transform* transform = gameObject->QueryTransform();
            if (transform == nullptr || (absolute && transform->GetParent() != nullptr))
                continue;
            // An inactive match does not end the search, as a later object of the same name may be
            // active. For longer paths the active test is made on the next name, through the last
            // argument of Find.
            if (wholePath)
            {
                if (gameObject->IsActive())
                    return transform;
                continue;
            }
            if (Transform* found = transform->Find(path + length + 1, true))
                return found;
        }
    }
    return nullptr;
}

// Searches depth first, parents before children, and begins with this transform itself. The first
// match in that order is returned.
Transform* Transform::FindByName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const size_t length = strlen(name);
    dynamic_array<Transform*> stack(kMemTempAlloc);
    stack.push_back(this);
    while (!stack.empty())
    {
        Transform* transform = stack.back();
        stack.pop_back();
        if (NameEquals(transform, name, length))
            return transform;
        // Pushed from last to first, so that the first child is popped first: for children [A, B]
        // the stack receives B, then A.
        for (size_t i = transform->m_Children.size(); i-- > 0;)
        {
            if (transform->m_Children[i] != nullptr)
                stack.push_back(transform->m_Children[i]);
        }
    }
    return nullptr;
}

// The stop transform is not part of the path. For Hand under Arm under Root, stopping at Root
// gives "Arm/Hand" and a null stop gives "Root/Arm/Hand". Stopping at this transform gives an
// empty path, and a stop that is no ancestor has no effect.
core::string Transform::CalculatePath(const Transform* stop) const
{
    dynamic_array<const Transform*> chain(kMemTempAlloc);
    chain.reserve(32);
    for (const Transform* transform = this; transform != nullptr && transform != stop; transform = transform->m_Father)
        chain.push_back(transform);
    core::string path;
    path.reserve(512);
    // The chain was gathered from the leaf up, so it is read backwards to put the topmost name
    // first.
    for (size_t i = chain.size(); i-- > 0;)
        AppendPathComponent(path, chain[i]->GetName());
    return path;
}

void Transform::AppendPathComponent(core::string& path, const char* name)
{
    // The slash goes in only between names, so a path never gains one in front of its first name.
    if (path.empty())
        path.assign(name);
    else
    {
        path.append("/");
        path.append(name);
    }
}
