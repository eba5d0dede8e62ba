// The EglProgram of the engine. Thread: the GL thread (no lock).
#pragma once
#include <map>
#include <memory>
#include <string>

#include "egl/EglProgram.h"

// Wraps one GL program with its two shader names and addresses the program's variables by name
// instead of by location. A name goes in through addNameIndexer first, and uniform and attribute
// calls then refer to it by the same string. The ids are plain integers, so the defaulted
// destructor deletes no GL object behind them.
class EglProgramImpl : public EglProgram {
  public:
    explicit EglProgramImpl(int id) : mId(id) {}
    ~EglProgramImpl() override = default;

    int initialize(bool withDefaultVertexShader) override;
    void release() override;
    GLuint loadShader(GLenum type, const char* source) const override;
    int bindProgram() override;
    void unbindProgram() override;
    int bindVertexShader(GLuint shader, bool link) override;
    int bindFragmentShader(GLuint shader, bool link) override;
    void unBindVertexShader() override;
    void unBindFragmentShader() override;
    GLuint getProgramID() override { return mProgramId; }
    bool addNameIndexer(const char* name, int kind, int glType) override;
    void setUniformi(const char* name, int value) override;
    void setUniformiv(const char* name, int components, int count, const int* values) override;
    void setUniformf(const char* name, float value) override;
    void setUniformfv(const char* name, int components, int count, const float* values) override;
    void setUniformMatrixfv(const char* name, int dimension, int count, const float* values) override;
    void bindVertexAttrib(const char* name, int size, int stride, const void* data) override;
    void bindVertexAttrib(const char* name, int size, const void* data) override;
    void bindVertexAttrib(const char* name, int size, GLenum type, GLboolean normalized, int stride,
                          const void* data) override;
    void bindTexcoordAttrib(const char* name, const void* data, int unused) override;
    void unBindVertexAttrib(const char* name) override;

  private:
    struct NameIndexerObj {
        int kind = INDEXER_ATTRIBUTE;
        int glType = GL_FLOAT_VEC4;
        // GL answers -1 for a name the linked program does not have. A uniform call ignores -1,
        // but an attribute index is unsigned, so there it turns into an invalid one.
        GLint location = -1;
    };

    int attachShader(GLuint shader, bool link, bool vertexStage);
    // Linking can move variables to other locations and sets uniforms back to zero, so neither
    // carries over from before the link.
    int compileShader();  // the link step
    // The location of name when it is registered as kind and present in the program, else -1.
    GLint location(const char* name, int kind) const;

    // One entry per name: a name is either an attribute or a uniform, not both at once.
    std::map<std::string, std::unique_ptr<NameIndexerObj>> mIndexer;
    GLuint mProgramId = 0;
    GLuint mVertexId = 0;
    GLuint mFragmentId = 0;
    int mId;
};
