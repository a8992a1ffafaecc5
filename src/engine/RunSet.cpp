#include "engine/RunSet.h"

#include "core/ErrorReporter.h"
#include "engine/WatermarkRender.h"
#include "imaging/ImageFileImportAndExport.h"
#include "imaging/PictureDrawing.h"
#include "sets/StyledTextExtensions.h"
#include "sets/WatermarkSetObject.h"

namespace {

// The set's picture, loaded once into the set: the picture made opaque and its
// transparency kept apart as a grey picture.
void loadPicture(WatermarkSetObject &set)
{
    if (!set.Picture.isNull() || set.PictureFile.isNull())
        return;
    set.Picture = ImageFileImportAndExport::OpenAsImageWithin(set.PictureFile.absolutePath(),
                                                              WatermarkRender::kMaxPartSide, true);
    if (set.Picture.isNull()) {
        set.PicturesMask = ::Picture();
        return;
    }
    ::Picture mask(set.Picture.width(), set.Picture.height());
    mask.image() = set.Picture.mask().convertToFormat(QImage::Format_RGB32);
    set.PicturesMask = mask;
    set.Picture.mask().fill(0);
}

Picture textPicture(const StyledText *text)
{
    if (!text) {
        ErrorReporter::UpdateDebugPoint(QStringLiteral("WatermarkSet.text = nil"));
        return Picture();
    }
    const QByteArray size = StyledTextExtensions::Dimensions(*text, WatermarkRender::kMaxPartSide,
                                                             WatermarkRender::kMaxPartSide, 1.0, 0, 1);
    if (size.size() < 4) {
        ErrorReporter::UpdateDebugPoint(QStringLiteral("watermarkset.text.Dimensions returned nil"));
        return Picture();
    }
    const auto u16 = [&](int at) { return (uchar(size[at]) << 8) | uchar(size[at + 1]); };
    return StyledTextExtensions::asPicture(*text, u16(0), u16(2), 1.0, 0, 1);
}

} // namespace

Picture RenderWatermarkSet(WatermarkSetObject &set, const StyledText *textOverride)
{
    ErrorReporter::UpdateDebugPoint(QStringLiteral("CreateWatermarkPicture"));
    loadPicture(set);
    if (!set.Picture.isNull() && set.PicturesMask.isNull())
        ErrorReporter::LogItem(QStringLiteral("Unexpected error, where the picture is set, but the mask isn't!"), false);
    Picture copy;
    if (!set.Picture.isNull() && !set.PicturesMask.isNull()) {
        copy = set.Picture;
        copy.setMask(set.PicturesMask.image().convertToFormat(QImage::Format_Grayscale8));
    }
    if (set.Mode == 1 && set.Picture.isNull())
        set.Mode = 0;

    ErrorReporter::UpdateDebugPoint(QStringLiteral("CreateWatermarkText"));
    Picture text;
    if (set.Mode == 0 || set.Mode == 2) {
        const StyledTextPtr own = set.Text();
        text = textPicture(textOverride ? textOverride : own.get());
    }

    RenderSettings s;
    s.mode = set.Mode;
    s.imageRelativeLocation = set.ImageRealtiveLocation;
    s.knockOutWhite = set.knockOutWhiteFromPicture;
    s.background = set.Background;
    s.backgroundShape = set.backgroundShape;
    s.backgroundColor = set.backgroundColor;
    s.backgroundTranslucency = set.backgroundTransluncy;
    s.rotation = set.Rotation;
    s.effect = set.Effect;
    s.translucency = set.Translucency;
    return WatermarkRender::Render(s, copy, text);
}

StampSettings StampSettingsOf(const WatermarkSetObject &set)
{
    StampSettings s;
    s.scale = set.Scale;
    s.scaleValue = set.ScaleValue;
    s.repeat = set.Repeat;
    s.location = set.Location;
    s.offsetX = set.OffSetX;
    s.effect = set.Effect;
    return s;
}

std::unique_ptr<RunSet> RunSet::copyOf(const WatermarkSetPtr &set)
{
    if (!set)
        return nullptr;
    std::unique_ptr<RunSet> run(new RunSet);
    run->m_set = std::make_shared<WatermarkSetObject>(*set);
    if (const StyledTextPtr text = set->Text())
        run->m_set->setText(std::make_shared<StyledText>(*text));
    return run;
}

RunSet::~RunSet() = default;

QString RunSet::plainText() const
{
    const StyledTextPtr text = m_set->Text();
    return text ? text->Text() : QString();
}

Picture RunSet::render()
{
    DebugPoint dp("WatermarkingClass", "WatermarkCreate");
    return RenderWatermarkSet(*m_set);
}

Picture RunSet::renderResolved(const PlaceholderSource &source)
{
    const StyledTextPtr own = m_set->Text();
    if (!own)
        return render();
    // Each run of the text is resolved on its own, so a value takes the look of
    // the placeholder it replaces.
    StyledText resolved = *own;
    for (int i = 0; i < resolved.StyleRunCount(); ++i)
        resolved.styleRun(i).Text = Placeholders::Resolve(resolved.styleRun(i).Text, source);
    DebugPoint dp("WatermarkingClass", "WatermarkCreate");
    return RenderWatermarkSet(*m_set, &resolved);
}

StampSettings RunSet::stampSettings() const
{
    return StampSettingsOf(*m_set);
}
