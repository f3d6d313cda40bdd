/*
 * Declares the settings object and defines the Transfer template that moves its fields to or from
 * data. The same sequence of calls serves whichever transfer type is passed in, so it fixes the
 * order, names and padding for all of them. Nested structs bring their own Transfer and are
 * handled like plain values. CheckConsistency then limits two of the fields, and the free
 * functions at the end give access to the loaded object.
 */
#pragma once

#include "core/ClassIDs.h"
#include "core/GameManager.h"
#include "core/serialize/SerializeMacros.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/EngineString.h"

// The project's player configuration from the main data (manager slot 0, class ID 129): screen
// orientation and autorotation, display-buffer formats, the accelerometer rate, rendering path
// and colour space, audio options, the default cursor, the bundle identifier, and the settings of
// other targets that this player stores and writes back unchanged. Read-only after loading except
// runInBackground. Main thread.
class PlayerSettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = kPlayerSettingsClassID;

    // A reference to a 2D texture, held as the target's instance ID (0 for none) and stored as a
    // persistent pointer (m_FileID, m_PathID). The texture class is the graphics subsystem's.
    struct TextureReference
    {
        int32_t instanceID = 0;
        static const char* GetTypeString() { return "PPtr<Texture2D>"; }
        // Least number of bytes that one reference takes in the data, counting both of its stored
        // IDs.
        static constexpr size_t kMinByteSize = 8;
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Passing the bare instance ID lets this struct work without the Texture2D class being
            // declared here.
            transfer.TransferPPtr(instanceID);
        }
    };
    struct AspectRatios
    {
        bool r4x3 = true, r5x4 = true, r16x10 = true, r16x9 = true, others = true;
        static const char* GetTypeString() { return "AspectRatios"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& t)
        {
            // The stored names cannot be C++ identifiers, so they differ from the members. A
            // member can be renamed freely, but changing one of these strings changes the data
            // format.
            t.Transfer(r4x3, "4:3");
            t.Transfer(r5x4, "5:4");
            t.Transfer(r16x10, "16:10");
            t.Transfer(r16x9, "16:9");
            t.Transfer(others, "Others");
            // Five flags leave the position unaligned, so the struct pads itself and its owner
            // adds no Align after it.
            t.Align();
        }
    };

    PlayerSettings(MemoryLabel label, ObjectCreationMode mode);

    int GetClassID() const override { return kClassID; }
    // m_RenderingPath into 0..2, m_ActiveColorSpace into 0..1.
    void CheckConsistency() override;

    QUARN_DECLARE_SERIALIZE(PlayerSettings)

    // Orientations 0 to 3: the four autorotation flags; anything else logs "orientation out of
    // range" and answers false.
    bool GetAutorotationAllowed(int orientation) const;
    int GetMobileRenderingPath() const { return m_MobileRenderingPath; }

    // The class's initialisation: registers the old names of two fields.
    static void InitializeClass();

    // The initial values from here on are what a new object holds until Transfer writes over them.
    // The order of the members does not set the stored order; the calls in Transfer do.
    bool AndroidProfiler = false;
    int defaultScreenOrientation = 0;
    int targetDevice = 2;
    int targetGlesGraphics = 1;
    // Holds a converted value after a transfer: a stored 1 is seen as 6 and a stored 2 as 0.
    int targetResolution = 0;
    int accelerometerFrequency = 60;
    EngineString companyName;
    EngineString productName;
    TextureReference defaultCursor;
    Vector2f cursorHotspot;
    int defaultScreenWidth = 1024;
    int defaultScreenHeight = 768;
    int defaultScreenWidthWeb = 960;
    int defaultScreenHeightWeb = 600;
    // Limited to 0..2 by CheckConsistency, so code that runs before that check can still see a raw
    // value from the data.
    int m_RenderingPath = 1;
    int m_MobileRenderingPath = 1;
    // The project's choice, not necessarily the space in effect: GetActiveColorSpace answers 0 in
    // its place while linear space is not supported.
    int m_ActiveColorSpace = 0;
    bool m_MTRendering = true;
    bool m_MobileMTRendering = false;
    bool m_UseDX11 = false;
    int iosShowActivityIndicatorOnLoading = -1;
    int androidShowActivityIndicatorOnLoading = -1;
    int displayResolutionDialog = 1;
    // GetAutorotationAllowed maps 0, 1, 2 and 3 to these four flags in the order they stand here,
    // so orientation 2 reads the landscape-right flag.
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
    bool useOSAutorotation = true;
    bool use32BitDisplayBuffer = true;
    bool use24BitDepthBuffer = true;
    bool defaultIsFullScreen = true;
    bool defaultIsNativeResolution = true;
    bool runInBackground = false;
    bool captureSingleScreen = false;
    bool overrideIPodMusic = false;
    bool prepareIOSForRecording = false;
    bool enableHWStatistics = true;
    bool usePlayerLog = true;
    bool stripPhysics = false;
    bool forceSingleInstance = false;
    bool resizableWindow = false;
    bool gpuSkinning = false;
    bool xboxPIXTextureCapture = false;
    bool xboxEnableAvatar = false;
    bool xboxEnableKinect = false;
    bool xboxEnableKinectAutoTracking = false;
    bool xboxEnableFitness = false;
    int macFullscreenMode = 2;
    uint32_t xboxSpeechDB = 0;
    bool xboxEnableHeadOrientation = false;
    bool xboxEnableGuest = false;
    int wiiHio2Usage = -1;
    int wiiLoadingScreenRectPlacement = 0;
    ColorRGBAf wiiLoadingScreenBackground{1.0f, 1.0f, 1.0f, 1.0f};
    int wiiLoadingScreenPeriod = 1000;
    EngineString wiiLoadingScreenFileName;
    Rectf wiiLoadingScreenRect;
    AspectRatios m_SupportedAspectRatios;
    // The constructor gives this a placeholder identifier, so it is not empty even before data is
    // read.
    EngineString iPhoneBundleIdentifier;
    bool metroEnableIndependentInputSource = false;
    bool metroEnableLowLatencyPresentationAPI = false;

    // Run time only; empty in this player.
    EngineString absoluteURL;
    // Transfer does not name this member or absoluteURL, so neither is part of the stored data.
    EngineString srcValue;

private:
    // Legacy values of targetResolution: 2 becomes 0, 1 becomes 6; applied after every pass.
    void ConvertLegacyTargetResolution();
};

PlayerSettings* GetPlayerSettingsPtr();
// Dereferences the manager pointer without a check, so it may be called only once the settings
// exist. Code that can run earlier uses TryGetPlayerSettings and handles null.
PlayerSettings& GetPlayerSettings();
// Null before the main data is loaded.
inline PlayerSettings* TryGetPlayerSettings()
{
    return GetPlayerSettingsPtr();
}

// The graphics device reports at creation whether it renders in linear colour space (clear until
// then).
void SetLinearColorSpaceSupported(bool supported);
// -1 without player settings; m_ActiveColorSpace when linear space is supported, else 0.
int GetActiveColorSpace();

// Field order and Align calls form the binary layout. A field added, removed or moved here shifts
// what follows it in data read by position, so it must match the data being read. The base class
// part comes first.
template <class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& t)
{
    GlobalGameManager::Transfer(t);
    t.SetVersion(2);
    t.Transfer(AndroidProfiler, "AndroidProfiler");
    // A single flag leaves the position unaligned, and the integers that follow start on an
    // aligned one.
    t.Align();
    t.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    t.Transfer(targetDevice, "targetDevice");
    t.Transfer(targetGlesGraphics, "targetGlesGraphics");
    t.Transfer(targetResolution, "targetResolution");
    // Placed straight after the field's own transfer, so a legacy value just read is replaced
    // before the rest of the fields are handled.
    ConvertLegacyTargetResolution();
    t.Transfer(accelerometerFrequency, "accelerometerFrequency");
    t.Align();
    t.Transfer(companyName, "companyName");
    // A text can have any length, so each one is followed by padding before the next field.
    t.Align();
    t.Transfer(productName, "productName");
    t.Align();
    t.Transfer(defaultCursor, "defaultCursor");
    t.Transfer(cursorHotspot, "cursorHotspot");
    t.Transfer(defaultScreenWidth, "defaultScreenWidth");
    t.Transfer(defaultScreenHeight, "defaultScreenHeight");
    t.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    t.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    t.Transfer(m_RenderingPath, "m_RenderingPath");
    t.Transfer(m_MobileRenderingPath, "m_MobileRenderingPath");
    t.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    t.Transfer(m_MTRendering, "m_MTRendering");
    t.Transfer(m_MobileMTRendering, "m_MobileMTRendering");
    t.Transfer(m_UseDX11, "m_UseDX11");
    // Pads after the run of three flags; the flags inside a run are packed with no padding between
    // them. An Align inside the run would move the flags after it.
    t.Align();
    t.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    t.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    t.Transfer(displayResolutionDialog, "displayResolutionDialog");
    t.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    t.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    t.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    t.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    t.Transfer(useOSAutorotation, "useOSAutorotation");
    t.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    t.Transfer(use24BitDepthBuffer, "use24BitDepthBuffer");
    // Closes a run of seven flags, from allowedAutorotateToPortrait to use24BitDepthBuffer.
    t.Align();
    t.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    t.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    t.Transfer(runInBackground, "runInBackground");
    t.Transfer(captureSingleScreen, "captureSingleScreen");
    // The stored name contains spaces and differs from the member name, as does the next one; both
    // strings must stay as they are for the fields to be matched by name.
    t.Transfer(overrideIPodMusic, "Override IPod Music");
    t.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    t.Transfer(enableHWStatistics, "enableHWStatistics");
    t.Transfer(usePlayerLog, "usePlayerLog");
    t.Transfer(stripPhysics, "stripPhysics");
    t.Transfer(forceSingleInstance, "forceSingleInstance");
    t.Transfer(resizableWindow, "resizableWindow");
    t.Transfer(gpuSkinning, "gpuSkinning");
    t.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    t.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    t.Transfer(xboxEnableKinect, "xboxEnableKinect");
    t.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    t.Transfer(xboxEnableFitness, "xboxEnableFitness");
    // Closes a run of 17 flags. A flag added to the run needs no padding of its own, as this call
    // covers the whole run.
    t.Align();
    t.Transfer(macFullscreenMode, "macFullscreenMode");
    t.Transfer(xboxSpeechDB, "xboxSpeechDB");
    t.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    t.Transfer(xboxEnableGuest, "xboxEnableGuest");
    t.Align();
    t.Transfer(wiiHio2Usage, "wiiHio2Usage");
    t.Transfer(wiiLoadingScreenRectPlacement, "wiiLoadingScreenRectPlacement");
    t.Transfer(wiiLoadingScreenBackground, "wiiLoadingScreenBackground");
    t.Transfer(wiiLoadingScreenPeriod, "wiiLoadingScreenPeriod");
    t.Transfer(wiiLoadingScreenFileName, "wiiLoadingScreenFileName");
    t.Align();
    t.Transfer(wiiLoadingScreenRect, "wiiLoadingScreenRect");
    t.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    // The aspect ratios before this end with their own Align, so this text starts aligned.
    t.Transfer(iPhoneBundleIdentifier, "iPhoneBundleIdentifier");
    t.Align();
    t.Transfer(metroEnableIndependentInputSource, "metroEnableIndependentInputSource");
    t.Transfer(metroEnableLowLatencyPresentationAPI, "metroEnableLowLatencyPresentationAPI");
    t.Align();
}
