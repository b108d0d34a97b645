/*
 * Integrates the light of one cube face against the spherical harmonics basis and adds the result
 * to a probe. Each texel becomes a unit direction, a solid angle weight and a linear or
 * unconverted colour; the sums are gathered locally and scaled once at the end. Calls accumulate,
 * so the probe must be zeroed before the first face.
 */
#include "Runtime/Graphics/Textures/CubemapFaceProjection.h"
#include <cmath>
#include <cstring>
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The sRGB curve applies below 1, so 0.5 becomes about 0.214. Float faces can hold brighter
// values, which follow a plain 2.2 power instead, and exactly 1 stays 1.
float SRGBToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    if (c == 1.0f)
        return 1.0f;
    return std::pow(c, 2.2f);
}

// Red, green and blue of a texel; alpha comes first in both formats.
void ReadTexel(const uint8_t* texel, TextureFormat format, float rgb[3])
{
    if (format == kTexFormatARGB32)
    {
        // The factor is 1 / 255, which maps bytes to 0..1.
        for (int k = 0; k < 3; ++k)
            rgb[k] = float(texel[1 + k]) * 0.003921569f;
        return;
    }
    float argb[4];
    // Copying avoids any demand on the alignment of the row's bytes.
    std::memcpy(argb, texel, sizeof(argb));
    rgb[0] = argb[1];
    rgb[1] = argb[2];
    rgb[2] = argb[3];
}
} // namespace

void ProjectCubemapFaceToSH(SphericalHarmonicsL2& probe, const ImageReference& face, int /*faceIndex*/,
                            const Vector3f& axisU, const Vector3f& axisV, const Vector3f& centre,
                            bool convertSRGBToLinear)
{
    // An unsupported format returns silently, unlike a bad shape, which is logged.
    const TextureFormat format = face.GetFormat();
    if (format != kTexFormatARGB32 && format != kTexFormatARGBFloat)
        return;
    const int size = face.GetWidth();
    const int texelBytes = format == kTexFormatARGB32 ? 4 : 16;
    // The loops read size rows of size texels: a face must hold them, and give a weight.
    FAIL_IF(size < 1 || face.GetHeight() != size || face.GetImageData() == nullptr ||
                face.GetRowBytes() < size * texelBytes,
            "A cubemap face of %d x %d texels (row bytes %d) cannot be projected; faces are square and not empty",
            face.GetWidth(), face.GetHeight(), face.GetRowBytes());

    float accumulator[SphericalHarmonicsL2::kFloatCount] = {};
    float weightSum = 0.0f;
    // Samples sit at texel centres: a size of 4 gives a step of 0.5 and a start of -0.75, hence
    // -0.75, -0.25, 0.25 and 0.75.
    const float step = 2.0f / float(size);
    const float first = 1.0f / float(size) - 1.0f;
    for (int i = 0; i < size; ++i)
    {
        const uint8_t* row = face.GetRowPtr(i);
        const float v = first + step * float(i);
        for (int j = 0; j < size; ++j)
        {
            const float u = first + step * float(j);
            Vector3f d(centre.x + u * axisU.x + v * axisV.x, centre.y + u * axisU.y + v * axisV.y,
                       centre.z + u * axisU.z + v * axisV.z);
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            d = Vector3f(d.x / length, d.y / length, d.z / length);
            // A texel covers less of the sphere the further it lies from the face's centre: the
            // weight is 4 at u = v = 0 and nears 4 / 3^1.5, about 0.77, in a corner. It uses u and
            // v alone, so it assumes perpendicular axes and a centre of unit length.
            const float r2 = 1.0f + u * u + v * v;
            const float weight = 4.0f / (std::sqrt(r2) * r2);
            weightSum += weight;
            float rgb[3];
            ReadTexel(row + j * texelBytes, format, rgb);
            // Conversion comes before the weighted sum, because sums of sRGB values are not
            // proportional to light.
            if (convertSRGBToLinear)
                for (float& c : rgb)
                    c = SRGBToLinear(c);
            float basis[SphericalHarmonicsL2::kCoeffCount];
            EvaluateSHBasis(d, basis);
            for (int channel = 0; channel < 3; ++channel)
                for (int n = 0; n < SphericalHarmonicsL2::kCoeffCount; ++n)
                    accumulator[channel * SphericalHarmonicsL2::kCoeffCount + n] += basis[n] * weight * rgb[channel];
        }
    }
    // Dividing by the summed weights makes them total 4 pi / 6, about 2.094, at any face size, so
    // the constant factor in the weight cancels out.
    const float scale = 12.566371f / weightSum / 6.0f;
    for (int channel = 0; channel < 3; ++channel)
        for (int n = 0; n < SphericalHarmonicsL2::kCoeffCount; ++n)
            probe.GetCoefficient(channel, n) +=
                accumulator[channel * SphericalHarmonicsL2::kCoeffCount + n] * kSHBandWeights[n] * scale;
}
