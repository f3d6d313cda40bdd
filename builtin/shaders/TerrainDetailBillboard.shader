// Terrain billboard grass: every corner of a detail quad sits at the object's foot and is spread
// out along the camera's right and up by its tangent corner, so the quad always faces the camera.
// The top corners (vertex alpha 1) wave; the grass fades out towards the detail distance.
Shader "Hidden/TerrainEngine/Details/BillboardWavingDoublePass" {
    Properties {
        _WavingTint ("Fade Color", Color) = (0.7,0.6,0.5,0)
        _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
        _WaveAndDistance ("Wave and distance", Vector) = (12, 3.6, 1, 1)
        _Cutoff ("Cutoff", float) = 0.5
    }
    SubShader {
        Tags { "Queue" = "Geometry+200" "RenderType" = "GrassBillboard" }
        Pass {
            Cull Off
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "color" Color
                    Bind "texcoord" TexCoord
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
attribute highp vec4 _glesMultiTexCoord0;
attribute highp vec4 _glesTANGENT;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _WaveAndDistance;
uniform lowp vec4 _WavingTint;
uniform highp vec4 _CameraPosition;
uniform highp vec4 _CameraRight;
uniform highp vec4 _CameraUp;
varying lowp vec4 v_color;
varying highp vec2 v_uv;
void main() {
    highp vec4 pos = _glesVertex;
    pos.xyz += _CameraRight.xyz * _glesTANGENT.x + _CameraUp.xyz * _glesTANGENT.y;
    highp float phase = _WaveAndDistance.x * 6.2831853 + dot(pos.xz, vec2(0.37, 0.41)) * _WaveAndDistance.y;
    highp float wave = sin(phase) * _glesColor.a;
    pos.xz += vec2(wave, wave * 0.5) * _WaveAndDistance.z * 0.025;
    highp vec3 offset = pos.xyz - _CameraPosition.xyz;
    lowp float fade = clamp(2.0 * (_WaveAndDistance.w - dot(offset, offset)) * _CameraPosition.w, 0.0, 1.0);
    v_color = vec4(mix(_glesColor.rgb, _glesColor.rgb * _WavingTint.rgb, (wave * 0.5 + 0.5) * _WavingTint.a), fade);
    v_uv = _glesMultiTexCoord0.xy;
    gl_Position = glstate_matrix_mvp * pos;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp float _Cutoff;
varying lowp vec4 v_color;
varying highp vec2 v_uv;
void main() {
    lowp vec4 c = texture2D(_MainTex, v_uv) * v_color;
    if (c.a < _Cutoff)
        discard;
    gl_FragColor = vec4(c.rgb, 1.0);
}
#endif
"
                }
            }
        }
    }
}
