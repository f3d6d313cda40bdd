// A camera's depth-normals texture: for opaque objects ("RenderType" "Opaque") the view-space
// normal's x and y in 0..1 (red, green) and the linear depth over the far plane as two bytes
// (blue, alpha); the clear is (0.5, 0.5, 1, 1), no normal at the far plane.
Shader "Hidden/Camera-DepthNormalTexture" {
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass {
            Fog { Mode Off }
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "normal" Normal
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
varying highp vec4 encoded;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 n = normalize(mat3(glstate_matrix_modelview0) * _glesNormal);
    float depth = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
    encoded = vec4(n.xy * 0.5 + 0.5, depth, 0.0);
}
#endif
#ifdef FRAGMENT
varying highp vec4 encoded;
void main() {
    highp float d = clamp(encoded.z, 0.0, 0.999);
    highp vec2 bytes = fract(vec2(1.0, 255.0) * d);
    bytes.x -= bytes.y / 255.0;
    gl_FragColor = vec4(encoded.xy, bytes);
}
#endif
"
                }
            }
        }
    }
}
