#include "DataBuilder/GameSideChecks.h"
#include "DataBuilder/ContentCheckSupport.h"
#include <cmath>
#include <sstream>
#include <vector>

// A named namespace inside the file-local one: batched with other sources of the library, these
// helpers keep their own names.
namespace
{
namespace SideChecks
{
typedef rapidjson::Value Json;
using content_checks::Member;
using content_checks::Quoted;
using content_checks::Refuse;
using content_checks::Text;

// The behaviours of a structure, each carrying the product id its unit factory knows it by, and
// the defaults the classes give the fields this check reads.
const char* const kStructureClasses[] = {"TunedBehaviour",    "CollectorStructure", "TurretStructure",
                                         "ResearchStructure", "TieredStructure",    "UpgradeStructure"};
const char* const kCollectorClass = "CollectorStructure";
constexpr int64_t kDefaultProductId = 0;
constexpr int64_t kDefaultCost = 100;
constexpr double kDefaultRefundRatio = 0.75;
constexpr int64_t kDefaultMaxHarvesters = 1;

// The behaviour that places a product for its side when the match starts.
const char* const kStartingStructureClass = "StartingStructure";
// Behaviours that name products of the unit factory of their own object's tag, in int fields or
// lists of ints.
struct ProductField
{
    const char* className;
    const char* field;
};
const ProductField kSideProductFields[] = {
    {kStartingStructureClass, "productId"}, {"BuildStep", "productId"}, {"TechPlan", "lineA"},
    {"TechPlan", "lineB"},              {"TechPlan", "extras"},
};
// The build menu offers products of the player's side's unit factory: its categories' lists.
const char* const kBuildMenuClass = "BuildMenuScreen";

// The side's objects: the one that stands for it, its resources (the player's side's sell), its
// unit factory and what fills the factory from the resources.
const char* const kSideClass = "TeamInfo";
const char* const kSideResourceClass = "SideResources";
const char* const kPlayerResourceClass = "PlayerResources";
const char* const kUnitFactoryClass = "UnitFactory";
const char* const kLoadoutClass = "FactoryLoadout";
// Match rules that end the match when a side has no structure left: a fought match.
const char* const kEliminationRule = "EliminationMatch";

int64_t WholeOr(const Json* fields, const char* name, int64_t fallback)
{
    const Json* value = fields != nullptr ? Member(*fields, name) : nullptr;
    return value != nullptr && value->IsInt64() ? value->GetInt64() : fallback;
}

double NumberOr(const Json* fields, const char* name, double fallback)
{
    const Json* value = fields != nullptr ? Member(*fields, name) : nullptr;
    return value != nullptr && value->IsNumber() ? value->GetDouble() : fallback;
}

// A number as the content would write it: 0, 250, -12.5.
std::string FormatNumber(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

bool FlagOr(const Json* fields, const char* name, bool fallback)
{
    const Json* value = fields != nullptr ? Member(*fields, name) : nullptr;
    return value != nullptr && value->IsBool() ? value->GetBool() : fallback;
}

// The behaviour of the class in a description's list; null when it has none.
const Json* FindBehaviour(const Json& description, const char* className)
{
    const Json* list = Member(description, "behaviours");
    if (list == nullptr || !list->IsArray())
        return nullptr;
    for (const Json& behaviour : list->GetArray())
    {
        if (Text(Member(behaviour, "class")) == className)
            return &behaviour;
    }
    return nullptr;
}

// The object a reference names: "@Blue" or "@Bastion Prefab:TunedBehaviour".
std::string ReferencedName(const std::string& reference)
{
    if (reference.empty() || reference[0] != '@')
        return std::string();
    std::string name = reference.substr(1);
    if (const size_t colon = name.rfind(':'); colon != std::string::npos)
        name.erase(colon);
    return name;
}

// A structure as its unit factory holds it, and what it gives a side that owns it.
struct Product
{
    int64_t id = kDefaultProductId;
    int64_t cost = kDefaultCost;
    double refundRatio = kDefaultRefundRatio;
    bool earns = false; // a collector that keeps harvesters
};

// The structure behaviour of a description (a prefab or a map object); false when it has none.
bool ReadProduct(const Json& description, Product& product)
{
    const Json* list = Member(description, "behaviours");
    if (list == nullptr || !list->IsArray())
        return false;
    for (const Json& behaviour : list->GetArray())
    {
        const std::string className = Text(Member(behaviour, "class"));
        bool structure = false;
        for (const char* known : kStructureClasses)
            structure |= className == known;
        if (!structure)
            continue;
        const Json* fields = Member(behaviour, "fields");
        product.id = WholeOr(fields, "productId", kDefaultProductId);
        product.cost = WholeOr(fields, "cost", kDefaultCost);
        product.refundRatio = NumberOr(fields, "refundRatio", kDefaultRefundRatio);
        product.earns = className == kCollectorClass &&
                        WholeOr(fields, "maxHarvesters", kDefaultMaxHarvesters) > 0 &&
                        !Text(fields != nullptr ? Member(*fields, "harvesterPrefab") : nullptr).empty();
        return true;
    }
    return false;
}

class MapSides
{
public:
    MapSides(const ContentToCheck& content, const ContentFile& map, const Json& objects)
        : m_Content(content), m_Map(map), m_Objects(objects)
    {
    }

    bool Check(std::string& error)
    {
        for (const Json& object : m_Objects.GetArray())
        {
            // Every unit factory's loadout, whether or not anything names its products.
            Catalogue catalogue;
            const std::string tag = Text(Member(object, "tag"));
            if (!tag.empty() && FindBehaviour(object, kUnitFactoryClass) != nullptr &&
                !CatalogueOf(tag, catalogue, error))
                return false;
        }
        for (const Json& object : m_Objects.GetArray())
        {
            if (!CheckProductsNamed(object, error))
                return false;
        }
        bool fought = false;
        for (const Json& object : m_Objects.GetArray())
            fought |= FindBehaviour(object, kEliminationRule) != nullptr;
        if (!fought)
            return true; // scripted matches give and take by their own steps
        for (const Json& object : m_Objects.GetArray())
        {
            if (FindBehaviour(object, kSideClass) != nullptr && !CheckSideCanAct(object, error))
                return false;
        }
        return true;
    }

private:
    struct Catalogue
    {
        bool hasFactory = false;
        std::vector<Product> products;
    };

    const Json* FindObject(const std::string& name) const
    {
        for (const Json& object : m_Objects.GetArray())
        {
            if (Text(Member(object, "name")) == name)
                return &object;
        }
        return nullptr;
    }

    const ContentFile* FindPrefab(const std::string& prefabName, const std::string& resourcePath) const
    {
        for (const ContentFile& prefab : m_Content.prefabs)
        {
            if ((!prefabName.empty() && prefab.prefabName == prefabName) ||
                (!resourcePath.empty() && prefab.resourcePath == resourcePath))
                return &prefab;
        }
        return nullptr;
    }

    // A map object's structure: its own behaviours, else those of the prefab it places.
    bool ReadObjectProduct(const Json& object, Product& product) const
    {
        if (ReadProduct(object, product))
            return true;
        const ContentFile* prefab = FindPrefab(Text(Member(object, "prefab")), std::string());
        return prefab != nullptr && ReadProduct(*prefab->document, product);
    }

    static std::string Place(const Json& object, const char* className, const std::string& field)
    {
        return "object " + Quoted(Text(Member(object, "name"))) + ", behaviour " + className + ", field " +
               Quoted(field);
    }

    // The products of the unit factory the tag finds: filled from the resources by a loadout
    // that names the factory, else the prefabs the map gives it.
    bool CatalogueOf(const std::string& tag, Catalogue& catalogue, std::string& error) const
    {
        catalogue = Catalogue();
        std::string factoryName;
        const Json* factory = nullptr;
        for (const Json& object : m_Objects.GetArray())
        {
            if (Text(Member(object, "tag")) == tag && (factory = FindBehaviour(object, kUnitFactoryClass)) != nullptr)
            {
                factoryName = Text(Member(object, "name"));
                break;
            }
        }
        if (factory == nullptr)
            return true;
        catalogue.hasFactory = true;
        for (const Json& object : m_Objects.GetArray())
        {
            const Json* loadout = FindBehaviour(object, kLoadoutClass);
            const Json* fields = loadout != nullptr ? Member(*loadout, "fields") : nullptr;
            if (fields == nullptr || ReferencedName(Text(Member(*fields, "unitFactory"))) != factoryName)
                continue;
            const Json* structures = Member(*fields, "structures");
            for (rapidjson::SizeType i = 0; structures != nullptr && structures->IsArray() && i < structures->Size(); ++i)
            {
                const std::string path = Text(&(*structures)[i]);
                const std::string place = Place(object, kLoadoutClass, "structures[" + std::to_string(i) + "]");
                const ContentFile* prefab = FindPrefab(std::string(), path);
                Product product;
                if (prefab == nullptr)
                    return Refuse(m_Map, place,
                                  "the path " + Quoted(path) +
                                      " names no prefab of the resources; the loadout would leave the unit factory "
                                      "of tag " + Quoted(tag) + " without products",
                                  error);
                if (!ReadProduct(*prefab->document, product))
                    return Refuse(m_Map, place,
                                  "the prefab " + Quoted(path) +
                                      " is no structure; the loadout would leave the unit factory of tag " +
                                      Quoted(tag) + " without products",
                                  error);
                catalogue.products.push_back(product);
            }
            return true;
        }
        const Json* fields = Member(*factory, "fields");
        const Json* prefabs = fields != nullptr ? Member(*fields, "prefabs") : nullptr;
        for (rapidjson::SizeType i = 0; prefabs != nullptr && prefabs->IsArray() && i < prefabs->Size(); ++i)
        {
            const Json* object = FindObject(ReferencedName(Text(&(*prefabs)[i])));
            Product product;
            if (object != nullptr && ReadObjectProduct(*object, product))
                catalogue.products.push_back(product);
        }
        return true;
    }

    static const Product* FindProduct(const Catalogue& catalogue, int64_t id)
    {
        for (const Product& product : catalogue.products)
        {
            if (product.id == id)
                return &product;
        }
        return nullptr;
    }

    bool CheckId(const Json& value, const std::string& tag, const Catalogue& catalogue, const std::string& place,
                 std::string& error) const
    {
        if (!value.IsInt64() || FindProduct(catalogue, value.GetInt64()) != nullptr)
            return true; // the field filler refuses what is no whole number
        std::string known;
        for (const Product& product : catalogue.products)
            known += (known.empty() ? "" : ", ") + std::to_string(product.id);
        return Refuse(m_Map, place,
                      "the product id " + std::to_string(value.GetInt64()) + " names nothing: the unit factory of tag " +
                          Quoted(tag) +
                          (catalogue.hasFactory ? (known.empty() ? " has no products" : " holds only " + known)
                                                : " does not exist") +
                          ", so nothing would be placed for it",
                      error);
    }

    // An int field, or each element of a list of ints.
    bool CheckIds(const Json& value, const std::string& tag, const Catalogue& catalogue, const std::string& place,
                  const std::string& path, std::string& error) const
    {
        if (!value.IsArray())
            return CheckId(value, tag, catalogue, place + ", field " + Quoted(path), error);
        for (rapidjson::SizeType i = 0; i < value.Size(); ++i)
        {
            if (!CheckId(value[i], tag, catalogue, place + ", field " + Quoted(path + "[" + std::to_string(i) + "]"),
                         error))
                return false;
        }
        return true;
    }

    std::string PlayerTag() const
    {
        for (const Json& object : m_Objects.GetArray())
        {
            if (FindBehaviour(object, kPlayerResourceClass) != nullptr)
                return Text(Member(object, "tag"));
        }
        return std::string();
    }

    bool CheckProductsNamed(const Json& object, std::string& error) const
    {
        const std::string name = Text(Member(object, "name"));
        const std::string tag = Text(Member(object, "tag"));
        for (const ProductField& rule : kSideProductFields)
        {
            const Json* behaviours = Member(object, "behaviours");
            for (rapidjson::SizeType i = 0; !tag.empty() && behaviours != nullptr && behaviours->IsArray() &&
                                            i < behaviours->Size();
                 ++i)
            {
                const Json& behaviour = (*behaviours)[i];
                const Json* fields = Member(behaviour, "fields");
                const Json* value = fields != nullptr ? Member(*fields, rule.field) : nullptr;
                if (Text(Member(behaviour, "class")) != rule.className || value == nullptr)
                    continue;
                Catalogue catalogue;
                if (!CatalogueOf(tag, catalogue, error) ||
                    !CheckIds(*value, tag, catalogue, "object " + Quoted(name) + ", behaviour " + rule.className,
                              rule.field, error))
                    return false;
            }
        }
        const Json* menu = FindBehaviour(object, kBuildMenuClass);
        const Json* fields = menu != nullptr ? Member(*menu, "fields") : nullptr;
        const Json* categories = fields != nullptr ? Member(*fields, "categories") : nullptr;
        const std::string playerTag = PlayerTag();
        if (categories == nullptr || !categories->IsArray() || playerTag.empty())
            return true;
        Catalogue catalogue;
        if (!CatalogueOf(playerTag, catalogue, error))
            return false;
        for (rapidjson::SizeType i = 0; i < categories->Size(); ++i)
        {
            const Json* ids = Member((*categories)[i], "productIds");
            if (ids != nullptr &&
                !CheckIds(*ids, playerTag, catalogue, "object " + Quoted(name) + ", behaviour " + kBuildMenuClass,
                          "categories[" + std::to_string(i) + "].productIds", error))
                return false;
        }
        return true;
    }

    // A side acts when it can spend, earn, sell or build: money it may spend, a starting
    // structure that earns, a starting structure the player's side can sell for something (only
    // the player's screens sell), or a product that costs nothing.
    bool CheckSideCanAct(const Json& sideObject, std::string& error) const
    {
        const std::string tag = Text(Member(sideObject, "tag"));
        // Any number counts: a fraction is refused as one later, by the field's own check.
        double amount = 0.0;
        bool locked = false;
        bool player = false;
        for (const Json& object : m_Objects.GetArray())
        {
            if (Text(Member(object, "tag")) != tag)
                continue;
            const Json* resources = FindBehaviour(object, kPlayerResourceClass);
            player = resources != nullptr;
            if (resources == nullptr)
                resources = FindBehaviour(object, kSideResourceClass);
            if (resources == nullptr)
                continue;
            const Json* fields = Member(*resources, "fields");
            amount = NumberOr(fields, "amount", 0.0);
            locked = FlagOr(fields, "spendingLocked", false);
            break;
        }
        if (amount > 0 && !locked)
            return true;
        Catalogue catalogue;
        if (!CatalogueOf(tag, catalogue, error))
            return false;
        for (const Product& product : catalogue.products)
        {
            if (product.cost <= 0 && !locked)
                return true;
        }
        std::vector<Product> starting;
        for (const Json& object : m_Objects.GetArray())
        {
            const Json* active = Member(object, "active");
            if (Text(Member(object, "tag")) != tag || (active != nullptr && active->IsBool() && !active->GetBool()))
                continue;
            Product product;
            if (ReadObjectProduct(object, product))
                starting.push_back(product);
            const Json* behaviours = Member(object, "behaviours");
            for (rapidjson::SizeType i = 0; behaviours != nullptr && behaviours->IsArray() && i < behaviours->Size(); ++i)
            {
                const Json& behaviour = (*behaviours)[i];
                if (Text(Member(behaviour, "class")) != kStartingStructureClass)
                    continue;
                const Product* placed =
                    FindProduct(catalogue, WholeOr(Member(behaviour, "fields"), "productId", kDefaultProductId));
                if (placed != nullptr)
                    starting.push_back(*placed);
            }
        }
        for (const Product& product : starting)
        {
            if (product.earns || (player && std::lround(static_cast<double>(product.cost) * product.refundRatio) > 0))
                return true;
        }
        return Refuse(m_Map, "side " + Quoted(Text(Member(sideObject, "name"))) + " (tag " + Quoted(tag) + ")",
                      "the side cannot act: it starts with no money it may spend (" + FormatNumber(amount) +
                          (locked ? ", locked" : "") +
                          "), no structure that earns (a collector that keeps harvesters), nothing to sell and no "
                          "product that costs nothing",
                      error);
    }

    const ContentToCheck& m_Content;
    const ContentFile& m_Map;
    const Json& m_Objects;
};
} // namespace SideChecks
} // namespace

bool CheckMapSides(const ContentToCheck& content, const ContentFile& map, std::string& error)
{
    const rapidjson::Value* objects = map.document != nullptr ? SideChecks::Member(*map.document, "objects") : nullptr;
    if (objects == nullptr || !objects->IsArray())
        return true; // the loader refuses a map without its list
    return SideChecks::MapSides(content, map, *objects).Check(error);
}
