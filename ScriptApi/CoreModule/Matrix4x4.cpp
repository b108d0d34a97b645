#include "ScriptApi/CoreModule/Matrix4x4.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/MathConstants.h"
#include "ScriptApi/CoreModule/ValueTypeSupport.h"

namespace TevraEngine
{
osk::Class* Matrix4x4::s_Class = nullptr;
Matrix4x4 Matrix4x4::s_Zero;
Matrix4x4 Matrix4x4::s_Identity;

void Matrix4x4::CtorColumns(Matrix4x4* self, Vector4 column0, Vector4 column1, Vector4 column2, Vector4 column3)
{
    self->m00 = column0.x;
    self->m10 = column0.y;
    self->m20 = column0.z;
    self->m30 = column0.w;
    self->m01 = column1.x;
    self->m11 = column1.y;
    self->m21 = column1.z;
    self->m31 = column1.w;
    self->m02 = column2.x;
    self->m12 = column2.y;
    self->m22 = column2.z;
    self->m32 = column2.w;
    self->m03 = column3.x;
    self->m13 = column3.y;
    self->m23 = column3.z;
    self->m33 = column3.w;
}

Vector4 Matrix4x4::GetColumn(const Matrix4x4* self, int32_t index)
{
    switch (index)
    {
        case 0: return Vector4{self->m00, self->m10, self->m20, self->m30};
        case 1: return Vector4{self->m01, self->m11, self->m21, self->m31};
        case 2: return Vector4{self->m02, self->m12, self->m22, self->m32};
        case 3: return Vector4{self->m03, self->m13, self->m23, self->m33};
        default: osk::RaiseIndexOutOfRangeException();
    }
}

int32_t Matrix4x4::GetHashCode(const Matrix4x4* self)
{
    const Vector4 c0 = GetColumn(self, 0);
    const Vector4 c1 = GetColumn(self, 1);
    const Vector4 c2 = GetColumn(self, 2);
    const Vector4 c3 = GetColumn(self, 3);
    return ShiftLeft(Vector4::GetHashCode(&c1), 2) ^ Vector4::GetHashCode(&c0) ^ (Vector4::GetHashCode(&c2) >> 2) ^
           (Vector4::GetHashCode(&c3) >> 1);
}

bool Matrix4x4::Equals(const Matrix4x4* self, Matrix4x4 other)
{
    for (int32_t column = 0; column < 4; ++column)
    {
        const Vector4 mine = GetColumn(self, column);
        if (!Vector4::Equals(&mine, GetColumn(&other, column)))
            return false;
    }
    return true;
}

bool Matrix4x4::EqualsObject(const Matrix4x4* self, osk::Object* other)
{
    if (!IsBoxOf(other, s_Class))
        return false;
    return Equals(self, *static_cast<const Matrix4x4*>(osk::Unbox(other)));
}

Vector3 Matrix4x4::MultiplyPoint(const Matrix4x4* self, Vector3 p)
{
    const Matrix4x4& m = *self;
    const float x = ((m.m00 * p.x + m.m01 * p.y) + m.m02 * p.z) + m.m03;
    const float y = ((m.m10 * p.x + m.m11 * p.y) + m.m12 * p.z) + m.m13;
    const float z = ((m.m20 * p.x + m.m21 * p.y) + m.m22 * p.z) + m.m23;
    const float w = 1.0f / (((m.m30 * p.x + m.m31 * p.y) + m.m32 * p.z) + m.m33);
    return Vector3{x * w, y * w, z * w};
}

osk::String* Matrix4x4::ToString(const Matrix4x4* self)
{
    const Matrix4x4& m = *self;
    return FormatFloats("{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n"
                        "{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n",
                        {m.m00, m.m01, m.m02, m.m03, m.m10, m.m11, m.m12, m.m13, m.m20, m.m21, m.m22, m.m23, m.m30,
                         m.m31, m.m32, m.m33});
}

void Matrix4x4::StaticConstructor()
{
    s_Zero = Matrix4x4{};
    Matrix4x4 identity{};
    CtorColumns(&identity, Vector4{1.0f, 0.0f, 0.0f, 0.0f}, Vector4{0.0f, 1.0f, 0.0f, 0.0f},
                Vector4{0.0f, 0.0f, 1.0f, 0.0f}, Vector4{0.0f, 0.0f, 0.0f, 1.0f});
    s_Identity = identity;
}

void Matrix4x4::Define(osk::Image& image)
{
    static const char* const kFieldNames[16] = {"m00", "m10", "m20", "m30", "m01", "m11", "m21", "m31",
                                                "m02", "m12", "m22", "m32", "m03", "m13", "m23", "m33"};
    const osk::CorlibClasses& c = osk::Corlib();
    osk::ClassBuilder builder(image, "TevraEngine", "Matrix4x4", sizeof(osk::Object) + sizeof(Matrix4x4));
    osk::Class* k = builder.GetClass();
    s_Class = k;
    const osk::Type* m = osk::ByVal(k);
    const osk::Type* v4 = osk::ByVal(Vector4::s_Class);
    const osk::Type* v3 = osk::ByVal(Vector3::s_Class);
    const osk::Type* b = osk::ByVal(c.boolean);
    builder.ValueType(sizeof(Matrix4x4)).PointerFree().Sealed();
    for (int32_t i = 0; i < 16; ++i)
        builder.Field(kFieldNames[i], osk::ByVal(c.single), static_cast<int32_t>(sizeof(osk::Object)) + 4 * i);
    const uint16_t kStatics = kStaticField | osk::kFieldAttributeInitOnly;
    builder.StaticField("zeroMatrix", m, &s_Zero, kStatics)
        .StaticField("identityMatrix", m, &s_Identity, kStatics)
        .ClassConstructor(&StaticConstructor)
        .Method(".ctor", &osk::InstanceInvoker<&CtorColumns>::Invoke, osk::ByVal(c.voidClass),
                {{"column0", v4}, {"column1", v4}, {"column2", v4}, {"column3", v4}})
        .Method("GetColumn", &osk::InstanceInvoker<&GetColumn>::Invoke, v4, {{"index", osk::ByVal(c.int32)}})
        .Method("GetHashCode", &osk::InstanceInvoker<&GetHashCode>::Invoke, osk::ByVal(c.int32), {}, kPublicVirtual)
        .Method("Equals", &osk::InstanceInvoker<&EqualsObject>::Invoke, b, {{"other", osk::ByVal(c.object)}},
                kPublicVirtual)
        .Method("Equals", &osk::InstanceInvoker<&Equals>::Invoke, b, {{"other", m}})
        .Method("MultiplyPoint", &osk::InstanceInvoker<&MultiplyPoint>::Invoke, v3, {{"point", v3}})
        .Method("ToString", &osk::InstanceInvoker<&ToString>::Invoke, osk::ByVal(c.string), {}, kPublicVirtual)
        .Done();
}
} // namespace TevraEngine
