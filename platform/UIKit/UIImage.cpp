/*
 * Builds images from bitmaps, files, data and system symbols, then measures, draws and encodes
 * them. File and data loading meet in decode, which turns the EXIF orientation into the image's
 * own tag. Pixels stay as stored: size() and drawInContext apply scale and orientation when asked,
 * and the re-tagging methods go through copy(). A tint is also only a field until drawing, when
 * UIImageTintedCGImage makes a coloured bitmap from the stored alpha.
 */
#include <UIKit/UIImage.h>

#include <Foundation/NSData.h>
#include <ImageIO/ImageDecoder.h>
#include <ImageIO/JPEGCodec.h>
#include <ImageIO/PNGCodec.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIScreen.h>
#include <UIKit/text/SystemSymbols.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double defaultSymbolPointSize = 17;

// size() divides by the scale, so zero, negative and non-finite values must never reach m_scale.
double validScale(double scale)
{
    return std::isfinite(scale) && scale > 0 ? scale : 1;
}

bool swapsAxes(UIImageOrientation orientation)
{
    switch (orientation) {
    case UIImageOrientation::left:
    case UIImageOrientation::right:
    case UIImageOrientation::leftMirrored:
    case UIImageOrientation::rightMirrored:
        return true;
    default:
        return false;
    }
}

UIImageOrientation fromExif(CGImagePropertyOrientation orientation)
{
    switch (orientation) {
    case CGImagePropertyOrientation::Up: return UIImageOrientation::up;
    case CGImagePropertyOrientation::UpMirrored: return UIImageOrientation::upMirrored;
    case CGImagePropertyOrientation::Down: return UIImageOrientation::down;
    case CGImagePropertyOrientation::DownMirrored: return UIImageOrientation::downMirrored;
    case CGImagePropertyOrientation::LeftMirrored: return UIImageOrientation::leftMirrored;
    case CGImagePropertyOrientation::Right: return UIImageOrientation::right;
    case CGImagePropertyOrientation::RightMirrored: return UIImageOrientation::rightMirrored;
    case CGImagePropertyOrientation::Left: return UIImageOrientation::left;
    }
    // Reached only for a value outside the eight enumerators, such as one cast from a raw number;
    // it is shown as stored.
    return UIImageOrientation::up;
}


FontWeight symbolFontWeight(UIImageSymbolWeight weight)
{
    switch (weight) {
    case UIImageSymbolWeight::ultraLight: return FontWeight::ultraLight;
    case UIImageSymbolWeight::thin: return FontWeight::thin;
    case UIImageSymbolWeight::light: return FontWeight::light;
    case UIImageSymbolWeight::medium: return FontWeight::medium;
    case UIImageSymbolWeight::semibold: return FontWeight::semibold;
    case UIImageSymbolWeight::bold: return FontWeight::bold;
    case UIImageSymbolWeight::heavy: return FontWeight::heavy;
    case UIImageSymbolWeight::black: return FontWeight::black;
    // Both regular and unspecified end here, so a configuration that sets only a point size gets
    // the regular weight.
    default: return FontWeight::regular;
    }
}

// "name@3x.png" -> 3; 1 for anything else.
double scaleFromFileName(std::string_view path)
{
    auto slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind('.');
    std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
    // The length test comes first because size() is unsigned and subtracting 3 from a shorter stem
    // would wrap. Just one digit is read: in "icon@10x" the third character from the end is '1',
    // not '@', so the scale is 1.
    if (stem.size() >= 3 && stem[stem.size() - 3] == '@' && stem.back() == 'x') {
        char digit = stem[stem.size() - 2];
        if (digit >= '1' && digit <= '9')
            return digit - '0';
    }
    return 1;
}

Ref<UIImage> decode(const std::vector<std::uint8_t>& bytes, double scale)
{
    imageio::DecodeOptions options;
    // The orientation is asked for as a tag and passed on to the UIImage below, which applies it
    // when measuring and drawing.
    options.orientationTag = imageio::OrientationTag::read;
    auto decoded = imageio::decodeImage(std::span<const std::uint8_t>(bytes.data(), bytes.size()), options);
    if (!decoded)
        return nullptr;
    return make<UIImage>(decoded.value().image, scale, fromExif(decoded.value().orientation));
}

} // namespace

// --- Symbol configuration ------------------------------------------------------------------------

Ref<UIImageSymbolConfiguration> UIImageSymbolConfiguration::configurationWithPointSize(double pointSize)
{
    auto configuration = make<UIImageSymbolConfiguration>();
    configuration->pointSize = pointSize;
    return configuration;
}

Ref<UIImageSymbolConfiguration> UIImageSymbolConfiguration::configurationWithPointSize(double pointSize, UIImageSymbolWeight weight)
{
    auto configuration = configurationWithPointSize(pointSize);
    configuration->weight = weight;
    return configuration;
}

Ref<UIImageSymbolConfiguration> UIImageSymbolConfiguration::configurationWithWeight(UIImageSymbolWeight weight)
{
    auto configuration = make<UIImageSymbolConfiguration>();
    configuration->weight = weight;
    return configuration;
}

// --- Making images -------------------------------------------------------------------------------

UIImage::UIImage(CGImageRef image, double scale, UIImageOrientation orientation)
    : m_image(std::move(image))
    , m_scale(validScale(scale))
    , m_orientation(orientation)
{
    if (!m_image) {
        // The device's initWithCGImage: with NULL gives nil; a C++ constructor cannot, so an
        // image without bits is a programming error caught here rather than at the first draw.
        std::fprintf(stderr, "UIImage: initWithCGImage: needs an image\n");
        std::abort();
    }
}

Ref<UIImage> UIImage::imageWithCGImage(CGImageRef image, double scale, UIImageOrientation orientation)
{
    // The constructor aborts on a null image, so this check is what turns a missing bitmap into a
    // null result.
    if (!image)
        return nullptr;
    return make<UIImage>(std::move(image), scale, orientation);
}

Ref<UIImage> UIImage::imageWithContentsOfFile(std::string_view path)
{
    auto data = NSData::dataWithContentsOfFile(path);
    if (!data || data->length() == 0)
        return nullptr;
    return decode(data->byteVector(), scaleFromFileName(path));
}

Ref<UIImage> UIImage::imageWithData(const Ref<NSData>& data, double scale)
{
    if (!data || data->length() == 0)
        return nullptr;
    return decode(data->byteVector(), scale);
}

Ref<UIImage> UIImage::systemImageNamed(const std::string& name)
{
    return systemImageNamed(name, nullptr);
}

Ref<UIImage> UIImage::systemImageNamed(const std::string& name, const Ref<UIImageSymbolConfiguration>& configuration)
{
    if (!systemSymbolExists(name))
        return nullptr;
    // A missing configuration, an unset size and a size that is zero, negative or NaN all take the
    // default.
    double pointSize = configuration && configuration->pointSize && *configuration->pointSize > 0 ? *configuration->pointSize
                                                                                                   : defaultSymbolPointSize;
    FontWeight weight = symbolFontWeight(configuration ? configuration->weight : UIImageSymbolWeight::unspecified);
    double scale = UIScreen::mainScreen()->scale();
    // The same scale goes to the renderer and to the image, so that size(), which divides pixels
    // by it, comes out in points.
    auto bitmap = renderSystemSymbol(name, pointSize, weight, scale);
    if (!bitmap)
        return nullptr;
    auto image = make<UIImage>(std::move(bitmap), scale);
    // A non-empty name is what makes isSymbolImage() true, and through it drawsAsTemplate() under
    // the automatic mode.
    image->m_symbolName = name;
    return image;
}

// The constructor takes only the bits, scale and orientation; the other fields are carried over by
// hand. A field added to the class must be added here as well, or every re-tagged image will lose
// it.
Ref<UIImage> UIImage::copy() const
{
    auto image = make<UIImage>(m_image, m_scale, m_orientation);
    image->m_renderingMode = m_renderingMode;
    image->m_symbolName = m_symbolName;
    image->m_tintColor = m_tintColor;
    return image;
}

Ref<UIImage> UIImage::imageWithRenderingMode(UIImageRenderingMode mode) const
{
    auto image = copy();
    image->m_renderingMode = mode;
    return image;
}

Ref<UIImage> UIImage::imageWithTintColor(const UIColor& color) const
{
    return imageWithTintColor(color, UIImageRenderingMode::alwaysOriginal);
}

Ref<UIImage> UIImage::imageWithTintColor(const UIColor& color, UIImageRenderingMode mode) const
{
    // The copy is changed before anyone else can hold it, so images already handed out keep their
    // tint and mode.
    auto image = copy();
    image->m_tintColor = color;
    image->m_renderingMode = mode;
    return image;
}

// --- Properties ----------------------------------------------------------------------------------

CGSize UIImage::size() const
{
    // The swap comes before the division. A 4000 x 3000 bitmap tagged right at scale 2 becomes
    // 3000 x 4000 pixels, then 1500 x 2000 points.
    CGSize pixels { static_cast<double>(m_image->width()), static_cast<double>(m_image->height()) };
    if (swapsAxes(m_orientation))
        std::swap(pixels.width, pixels.height);
    return { pixels.width / m_scale, pixels.height / m_scale };
}

bool UIImage::drawsAsTemplate() const
{
    // The tint is tested before the mode, so a tinted image is not a template even when its mode
    // is alwaysTemplate.
    if (m_tintColor)
        return false; // already carries its colour
    return m_renderingMode == UIImageRenderingMode::alwaysTemplate
        || (m_renderingMode == UIImageRenderingMode::automatic && isSymbolImage());
}

std::string UIImage::description() const
{
    char buffer[160];
    CGSize s = size();
    // The temporary string behind c_str() lives until the end of this full expression, so the
    // pointer is valid during the call. Text beyond 159 characters is cut off.
    std::snprintf(buffer, sizeof buffer, "<UIImage: %p; %s{%g, %g} scale %g orientation %ld>", static_cast<const void*>(this),
        m_symbolName.empty() ? "" : ("symbol " + m_symbolName + " ").c_str(), s.width, s.height, m_scale,
        static_cast<long>(m_orientation));
    return buffer;
}

// --- Drawing -------------------------------------------------------------------------------------

CGAffineTransform UIImageOrientationUnitTransform(UIImageOrientation orientation)
{
    // (u, v) of the stored bitmap -> (x, y) as shown; x = a·u + c·v + tx, y = b·u + d·v + ty.
    switch (orientation) {
    case UIImageOrientation::up: return CGAffineTransformIdentity;
    case UIImageOrientation::down: return CGAffineTransformMake(-1, 0, 0, -1, 1, 1);
    case UIImageOrientation::left: return CGAffineTransformMake(0, -1, 1, 0, 0, 1);   // (v, 1 - u)
    // The stored top-left (0, 0) goes to (1, 0), the top-right, and the stored top-right (1, 0)
    // goes to (1, 1), the bottom-right: a quarter turn clockwise.
    case UIImageOrientation::right: return CGAffineTransformMake(0, 1, -1, 0, 1, 0);  // (1 - v, u)
    case UIImageOrientation::upMirrored: return CGAffineTransformMake(-1, 0, 0, 1, 1, 0);
    case UIImageOrientation::downMirrored: return CGAffineTransformMake(1, 0, 0, -1, 0, 1);
    case UIImageOrientation::leftMirrored: return CGAffineTransformMake(0, 1, 1, 0, 0, 0);    // (v, u)
    case UIImageOrientation::rightMirrored: return CGAffineTransformMake(0, -1, -1, 0, 1, 1); // (1 - v, 1 - u)
    }
    return CGAffineTransformIdentity;
}

// Only the alpha of the source is read; its colours play no part. That alpha times the tint's
// alpha gives the coverage, and the tint's channels are multiplied by it to stay premultiplied.
// Source alpha 128 under red at alpha 0.5 gives a coverage of about 0.251 and the pixel (64, 0, 0,
// 64).
CGImageRef UIImageTintedCGImage(const CGImage& image, const CGColor& color)
{
    // Components outside 0...1 are limited first, so that the products below fit in a byte.
    auto clamp = [](double value) { return std::clamp(value, 0.0, 1.0); };
    double r = clamp(color.red), g = clamp(color.green), b = clamp(color.blue), a = clamp(color.alpha);
    // In this format the fourth byte is padding and not alpha, so such pixels count as fully
    // covered and the whole rectangle takes the tint.
    bool opaqueSource = image.alphaInfo() == CGImageAlphaInfo::NoneSkipLast;
    std::vector<std::uint8_t> out(image.width() * image.height() * 4);
    for (std::size_t y = 0; y < image.height(); ++y) {
        // Source rows are fetched through row(), while the output is packed at exactly four bytes
        // per pixel with no gap between rows.
        const std::uint8_t* row = image.row(y);
        std::uint8_t* dst = out.data() + y * image.width() * 4;
        for (std::size_t x = 0; x < image.width(); ++x) {
            double coverage = (opaqueSource ? 255 : row[4 * x + 3]) / 255.0 * a;
            dst[4 * x + 0] = static_cast<std::uint8_t>(std::lround(r * coverage * 255));
            dst[4 * x + 1] = static_cast<std::uint8_t>(std::lround(g * coverage * 255));
            dst[4 * x + 2] = static_cast<std::uint8_t>(std::lround(b * coverage * 255));
            dst[4 * x + 3] = static_cast<std::uint8_t>(std::lround(coverage * 255));
        }
    }
    return CGImage::create(image.width(), image.height(), std::move(out));
}

void UIImage::drawInContext(const CGContextRef& context, CGRect rect) const
{
    if (!context || CGRectIsEmpty(rect))
        return;
    CGImageRef bits = m_image;
    // The tinted bitmap is made anew on every draw and is not kept, so drawing a tinted image
    // often costs a pass over its pixels each time.
    if (m_tintColor)
        bits = UIImageTintedCGImage(*m_image, m_tintColor->CGColor());
    rect = CGRectStandardize(rect);
    context->saveGState();
    // The factors apply from left to right: orient within the unit square, then scale to the
    // rectangle's size, then move to its origin. For a right-tagged image in {10, 20, 100, 50},
    // the stored corner (0, 0) goes to (1, 0), then (100, 0), then (110, 20). Scaling before
    // orienting would break the quarter turns, whose offsets of 1 assume a unit square.
    context->concatCTM(UIImageOrientationUnitTransform(m_orientation)
        * CGAffineTransformMakeScale(rect.size.width, rect.size.height)
        * CGAffineTransformMakeTranslation(rect.origin.x, rect.origin.y));
    // The transform already holds the position and size, so the bitmap is drawn into the unit
    // square.
    context->drawImage(CGRectMake(0, 0, 1, 1), bits);
    context->restoreGState();
}

void UIImage::drawInRect(CGRect rect) const
{
    drawInContext(UIGraphicsGetCurrentContext(), rect);
}

void UIImage::drawInRect(CGRect rect, CGBlendMode blendMode, double alpha) const
{
    auto context = UIGraphicsGetCurrentContext();
    // drawInContext has its own null check, but the context is used here before that call.
    if (!context)
        return;
    // Blend mode and alpha are set outside drawInContext, whose own nested save inherits them; the
    // outer restore then removes them.
    context->saveGState();
    context->setBlendMode(blendMode);
    context->setAlpha(alpha);
    drawInContext(context, rect);
    context->restoreGState();
}

void UIImage::drawAtPoint(CGPoint point) const
{
    CGSize s = size();
    drawInRect(CGRectMake(point.x, point.y, s.width, s.height));
}

// --- Encoding ------------------------------------------------------------------------------------

Ref<NSData> UIImageJPEGRepresentation(const Ref<UIImage>& image, double compressionQuality)
{
    if (!image)
        return nullptr;
    imageio::JPEGEncodeOptions options;
    // NaN is replaced first because std::clamp would let it through. A value of 1.7 is encoded as
    // 1 and -1 as 0.
    options.quality = imageio::jpegQualityFromCompression(std::clamp(std::isnan(compressionQuality) ? 0.0 : compressionQuality, 0.0, 1.0));
    // The bits are encoded as stored, so without the tag a turned picture would be read back
    // unturned.
    if (image->imageOrientation() != UIImageOrientation::up)
        options.orientation = UIImageOrientationToPropertyOrientation(image->imageOrientation());
    auto bytes = imageio::encodeJPEG(*image->CGImage(), options);
    if (!bytes)
        return nullptr;
    return make<NSData>(std::move(bytes).value());
}

Ref<NSData> UIImagePNGRepresentation(const Ref<UIImage>& image)
{
    if (!image)
        return nullptr;
    // The encoder gets the stored bitmap itself, so a tint set with imageWithTintColor does not
    // show in the bytes; the JPEG path works the same way.
    auto bytes = imageio::encodePNG(*image->CGImage());
    if (!bytes)
        return nullptr;
    return make<NSData>(std::move(bytes).value());
}

UIImageOrientation UIImageOrientationFromPropertyOrientation(CGImagePropertyOrientation orientation)
{
    return fromExif(orientation);
}

// The inverse of fromExif for all eight orientations, so a tag read by decode is written back
// unchanged by the JPEG encoder. The two switches have to be changed together.
CGImagePropertyOrientation UIImageOrientationToPropertyOrientation(UIImageOrientation orientation)
{
    switch (orientation) {
    case UIImageOrientation::up: return CGImagePropertyOrientation::Up;
    case UIImageOrientation::down: return CGImagePropertyOrientation::Down;
    case UIImageOrientation::left: return CGImagePropertyOrientation::Left;
    case UIImageOrientation::right: return CGImagePropertyOrientation::Right;
    case UIImageOrientation::upMirrored: return CGImagePropertyOrientation::UpMirrored;
    case UIImageOrientation::downMirrored: return CGImagePropertyOrientation::DownMirrored;
    case UIImageOrientation::leftMirrored: return CGImagePropertyOrientation::LeftMirrored;
    case UIImageOrientation::rightMirrored: return CGImagePropertyOrientation::RightMirrored;
    }
    return CGImagePropertyOrientation::Up;
}
