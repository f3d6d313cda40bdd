// The deferred loop's screen-space shadows of the main directional light: a quad over the screen
// whose normals carry the camera-space rays to the far plane rebuilds each pixel's position from
// the normals buffer's linear depth (blue, alpha as two bytes), looks it up in the light's depth
// map through _World2Shadow and writes 1 where the pixel is lit and _LightShadowData.x where a
// caster is nearer to the light (red; the other channels the same).
Shader "Hidden/Internal-PrePassCollectShadows" {
    SubShader {
        Pass {
            ZTest Always
            Cull Off
            ZWrite Off
            Fog { Mode Off }
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
varying highp vec3 ray;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy;
    ray = _glesNormal;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _ShadowMapTexture;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
varying highp vec2 uv;
varying highp vec3 ray;
void main() {
    highp vec4 stored = texture2D(_CameraNormalsTexture, uv);
    highp float depth = dot(stored.zw, vec2(1.0, 1.0 / 255.0));
    highp vec3 v = ray * depth;
    highp vec4 world = _CameraToWorld * vec4(v.xy, -v.z, 1.0);
    highp vec4 sc = _World2Shadow * world;
    highp vec3 c = sc.xyz / sc.w;
    highp float shadow = texture2D(_ShadowMapTexture, c.xy).r < c.z ? _LightShadowData.x : 1.0;
    gl_FragColor = vec4(shadow);
}
#endif
"
                }
            }
        }
    }
}
